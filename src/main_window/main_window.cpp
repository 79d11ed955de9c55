#include <main_window/main_window.h>

#include <carddata/card_text.h>
#include <carddata/cardrecord.h>
#include <dialogs/message_dialog.h>
#include <dialogs/settings_dialog.h>
#include <fileio/file_error.h>
#include <fileio/whole_file.h>
#include <look/main_window_layout.h>
#include <look/palette.h>
#include <main_window/card_panel.h>
#include <main_window/card_text_view.h>
#include <main_window/keyword_box.h>
#include <main_window/main_window_accessible.h>
#include <main_window/result_grid.h>
#include <main_window/result_row.h>
#include <platform/canvas.h>
#include <platform/control_place.h>
#include <platform/device_pointer.h>
#include <platform/paint_threads.h>
#include <platform/speed_button.h>
#include <platform/ui_font.h>
#include <platform/window_shape.h>
#include <text/cp932.h>
#include <update/online_update.h>
#include <update/update_key.h>
#include <update/update_signature.h>
#include <update/update_url.h>
#include <update_progress/window_transfer_runner.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStringList>

#include <algorithm>
#include <new>
#include <utility>

namespace qnd {
namespace {

constexpr const char* kTitle = "Quendle";

// What a reader calls the controls that show no words of their own, and the
// buttons by their captions.
struct ControlNames {
    const char* keyword = "キーワード";
    const char* cardText = "card text";
    const char* config = "CONFIG";
    const char* minimize = "minimize";
    const char* quit = "quit";
};
constexpr ControlNames kControlNames{};

QImage Artwork(const char* name)
{
    return QImage(QString(":/artwork/%1.png").arg(QLatin1String(name)))
        .convertToFormat(QImage::Format_RGB32);
}

// The key the build was configured with. The configure step checks its
// form; should it still not decode, the text itself stands in for it, which
// verifies nothing, so that every update is refused rather than taken
// unsigned.
UpdateChecks BuiltInChecks()
{
    const std::string_view key = kUpdateKeyBase64;
    if (key.empty())
        return {};
    const auto raw = Base64Decode(key);
    return {raw ? *raw : std::string(key)};
}

bool IsBorderless(const QWidget* window)
{
    return window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

} // namespace

MainWindow::MainWindow(std::string appDir, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , appDir_(std::move(appDir))
    , reporter_(this)
    , data_(appDir_)
    , client_(std::make_unique<DownloadClient>())
    , updateBaseUrl_(kUpdateBaseUrl)
    , updateChecks_(BuiltInChecks())
    , transfers_(std::make_unique<WindowTransferRunner>(this))
{
    InstallMainWindowAccessibility();
    PrepareSkinnedWindow(this);
    DevicePointer::Follow(this);
    setUp();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &MainWindow::onApplicationStateChanged, Qt::QueuedConnection);
}

MainWindow::~MainWindow() = default;

void MainWindow::setDialogs(SettingsDialog* settingsDialog, MessageDialog* messageDialog)
{
    settingsDialog_ = settingsDialog;
    messageDialog_ = messageDialog;
}

void MainWindow::setUpdateSource(std::unique_ptr<DownloadClient> client, std::string baseUrl,
                                 UpdateChecks checks)
{
    client_ = std::move(client);
    updateBaseUrl_ = std::move(baseUrl);
    updateChecks_ = std::move(checks);
}

// The order matters: the settings come before everything that reads them,
// and the card files last, since loading the card list applies the
// revisions only when Online is on.
void MainWindow::setUp()
{
    KeepPaintThreadsReady();
    QGuiApplication::setApplicationDisplayName(QLatin1String(kTitle));
    setWindowTitle(QLatin1String(kTitle));
    family_ = JapaneseUiFamily();
    setFont(JapaneseUiFont(family_, kMainWindowLayout.fontPixels));
    setFixedSize(kMainWindowLayout.clientWidth, kMainWindowLayout.clientHeight);
    SetFillColor(this, kMainWindowLayout.body);
    createControls();

    makeDrawingSurfaces(WholePixelRatio(devicePixelRatioF()));
    firstActivation_ = true;
    updating_ = false;
    settings_ = LoadSettings(appDir_);
    savedSettings_ = settings_;
    SetStayOnTop(this, settings_.stayOnTop);
    applyImeMode();
    applyScrollBars();
    PaintBackground(backBuffer_, backgroundImage_, settings_.online, settings_.stayOnTop);
    clearResults();
    ApplyWindowRegion(this, kMainWindowLayout.clientWidth, kMainWindowLayout.clientHeight);
    std::vector<QString> messages;
    const std::string cardPath = appDir_ + kCardFileName;
    noteLoad(data_.LoadCardList(cardPath, settings_.online), cardPath, messages);
    const std::string explanationPath = appDir_ + kExplanationFileName;
    noteLoad(data_.LoadExplanationList(explanationPath), explanationPath, messages);
    // Said once the window is up and its event loop runs, not inside its
    // creation.
    if (!messages.empty())
        QMetaObject::invokeMethod(
            this, [this, messages] { reportLoads(messages); }, Qt::QueuedConnection);
}

void MainWindow::noteLoad(ReadResult result, const std::string& path,
                          std::vector<QString>& messages) const
{
    if (result && data_.RevisionFileStatus() == ReadStatus::TooLarge &&
        path == appDir_ + kCardFileName)
        noteLoad(ReadStatus::TooLarge, appDir_ + kRevisionFileName, messages);
    const std::optional<std::string> message = ReadFailureMessage(result, path);
    if (!message)
        return;
    const QString text = QString::fromStdString(*message); // UTF-8, paths included
    if (std::find(messages.begin(), messages.end(), text) == messages.end())
        messages.push_back(text);
}

void MainWindow::reportLoads(const std::vector<QString>& messages)
{
    if (!messages.empty())
        reporter_.Report(QStringList(messages.begin(), messages.end()).join(QLatin1Char('\n')));
}

// BackBuffer and the artwork at the screen's whole device pixel ratio, so
// the panel is drawn at the screen's resolution.
void MainWindow::makeDrawingSurfaces(int ratio)
{
    backgroundImage_ = ScaledArtwork(Artwork("frmbase"), ratio);
    emptyRangeGrid_ = ScaledArtwork(Artwork("rangebase"), ratio);
    rangeLowerBlock_ = ScaledArtwork(Artwork("rangeall"), ratio);
    backBuffer_ = MakeBitmap(kMainWindowLayout.clientWidth, kMainWindowLayout.clientHeight, ratio);
}

// On a screen of another ratio (the window moved, or the screen's scale
// changed) the picture is drawn again for it: background, lamps and the card
// last shown.
void MainWindow::followPixelRatio()
{
    const int ratio = WholePixelRatio(devicePixelRatioF());
    if (ratio == PixelRatio(backBuffer_))
        return;
    makeDrawingSurfaces(ratio);
    if (shownCard_)
        drawShownCard();
    else
        PaintBackground(backBuffer_, backgroundImage_, settings_.online, settings_.stayOnTop);
}

void MainWindow::createControls()
{
    keywordBox_ = new KeywordBox(this);
    Place(keywordBox_, kMainWindowLayout.keyword);
    SetFillColor(keywordBox_, kMainWindowLayout.controlFill);
    connect(keywordBox_, &QLineEdit::textChanged, this,
            [this] { reporter_.Run([this] { search(); }); });

    resultGrid_ = new ResultGrid(family_, this);
    Place(resultGrid_, kMainWindowLayout.result);
    connect(resultGrid_, &ResultGrid::currentRowChanged, this,
            [this](int row) { reporter_.Run([this, row] { showCard(row); }); });

    cardTextView_ = new CardTextView(family_, this);
    Place(cardTextView_, kMainWindowLayout.cardText);
    cardTextView_->setKeywordBox(keywordBox_);

    // Hidden and never clicked by the program; kept so that a click would
    // run the same search as typing does.
    searchButton_ = new QPushButton(QStringLiteral("search"), this);
    Place(searchButton_, kMainWindowLayout.search);
    searchButton_->setFocusPolicy(Qt::NoFocus);
    searchButton_->hide();
    connect(searchButton_, &QPushButton::clicked, this,
            [this] { reporter_.Run([this] { search(); }); });

    configButton_ =
        MakeSpeedButton(this, kMainWindowLayout.config, QStringLiteral(":/artwork/btn_config.png"));
    minimizeButton_ = MakeSpeedButton(this, kMainWindowLayout.minimize,
                                      QStringLiteral(":/artwork/btn_minimize.png"));
    quitButton_ =
        MakeSpeedButton(this, kMainWindowLayout.quit, QStringLiteral(":/artwork/btn_quit.png"));
    connect(configButton_, &QAbstractButton::clicked, this, &MainWindow::openSettingsDialog);
    connect(minimizeButton_, &QAbstractButton::clicked, this, &MainWindow::minimize);
    connect(quitButton_, &QAbstractButton::clicked, this, &MainWindow::quit);

    setTabOrder(keywordBox_, resultGrid_);
    setTabOrder(resultGrid_, cardTextView_);
    keywordBox_->setResultsWidget(resultGrid_);
    connect(resultGrid_, &ResultGrid::copyRequested, this, &MainWindow::copyCard);
    nameControls();
    createKeys();
}

void MainWindow::nameControls()
{
    keywordBox_->setAccessibleName(QString::fromUtf8(kControlNames.keyword));
    cardTextView_->setAccessibleName(QLatin1String(kControlNames.cardText));
    configButton_->setAccessibleName(QLatin1String(kControlNames.config));
    minimizeButton_->setAccessibleName(QLatin1String(kControlNames.minimize));
    quitButton_->setAccessibleName(QLatin1String(kControlNames.quit));
}

// The buttons' own keys press them, so the face shows the press as a click
// does; the others are shortcuts of the window. All are inert while a modal
// dialog is open, as the pointer is.
void MainWindow::createKeys()
{
    configButton_->setShortcut(kWindowKeys.config);
    minimizeButton_->setShortcut(kWindowKeys.minimize);
    quitButton_->setShortcut(kWindowKeys.quit);
    auto key = [this](QKeyCombination combination, auto handler) {
        connect(new QShortcut(QKeySequence(combination), this), &QShortcut::activated, this,
                handler);
    };
    key(kWindowKeys.settings, &MainWindow::openSettingsDialog);
    key(kWindowKeys.close, &MainWindow::quit);
    key(kWindowKeys.online, &MainWindow::pressOnlineLamp);
    key(kWindowKeys.stayOnTop, &MainWindow::pressStayOnTopLamp);
}

void MainWindow::applyImeMode()
{
    keywordBox_->setImeMode(settings_.autoImeControl ? ImeMode::Hiragana : ImeMode::AsUserLeft);
}

void MainWindow::applyScrollBars()
{
    resultGrid_->setScrollBars(!settings_.noScrollBar);
    cardTextView_->applySettings(settings_);
}

void MainWindow::paintEvent(QPaintEvent*)
{
    followPixelRatio();
    QPainter painter(this);
    painter.drawImage(0, 0, backBuffer_);
    CutCornersInDrawing(painter, kMainWindowLayout.clientWidth, kMainWindowLayout.clientHeight);
}

// Called where the picture must be on the screen before the handler goes on.
void MainWindow::repaintFromBuffer()
{
    repaint();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (updating_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = ButtonPixel(this, *event);
    stripDrag_.released();
    reporter_.Run([&] { pressAt(event->button(), at.x(), at.y(), event->globalPosition()); });
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (stripDrag_.moved(*event))
        StartWindowMove(this);
}

void MainWindow::mouseReleaseEvent(QMouseEvent*)
{
    stripDrag_.released();
}

void MainWindow::pressAt(Qt::MouseButton button, int x, int y, const QPointF& globalPosition)
{
    if (button != Qt::LeftButton)
        return;
    if (PointInRect(x, y, kPanelLayout.onlineHit)) {
        toggleOnline();
        return;
    }
    if (PointInRect(x, y, kPanelLayout.stayOnTopHit)) {
        toggleStayOnTop();
        return;
    }
    // The press grab is the window system's once the move starts; a press
    // elsewhere needs no release of its own.
    if (PointInRect(x, y, kPanelLayout.titleStripHit))
        stripDrag_.pressed(globalPosition);
}

void MainWindow::pressOnlineLamp()
{
    reporter_.Run([this] { toggleOnline(); });
}

void MainWindow::pressStayOnTopLamp()
{
    reporter_.Run([this] { toggleStayOnTop(); });
}

void MainWindow::toggleOnline()
{
    settings_.online = !settings_.online;
    PaintToggleLamps(backBuffer_, settings_.online, settings_.stayOnTop);
    repaintFromBuffer();
    NotifyLampSwitched(*this, true);
    const std::string cardPath = appDir_ + kCardFileName;
    const ReadResult loaded = data_.LoadCardList(cardPath, settings_.online);
    std::vector<QString> messages;
    noteLoad(loaded, cardPath, messages);
    if (loaded.Status() == ReadStatus::OutOfMemory) {
        // The list is the one the lamp showed before: so is the lamp again,
        // and there is nothing to save.
        settings_.online = !settings_.online;
        PaintToggleLamps(backBuffer_, settings_.online, settings_.stayOnTop);
        repaintFromBuffer();
        NotifyLampSwitched(*this, true);
        reportLoads(messages);
        return;
    }
    search();
    SaveSettings(settings_, appDir_, &savedSettings_);
    reportLoads(messages);
}

void MainWindow::toggleStayOnTop()
{
    settings_.stayOnTop = !settings_.stayOnTop;
    PaintToggleLamps(backBuffer_, settings_.online, settings_.stayOnTop);
    repaintFromBuffer();
    NotifyLampSwitched(*this, false);
    SetStayOnTop(this, settings_.stayOnTop);
    repaintFromBuffer();
    ApplyWindowRegion(this, kMainWindowLayout.clientWidth, kMainWindowLayout.clientHeight);
    SaveSettings(settings_, appDir_, &savedSettings_);
}

void MainWindow::search()
{
    if (updating_)
        return;
    // A character Shift-JIS cannot hold is in no card line.
    try {
        if (auto keyword = FromUtf8(keywordBox_->text().toStdString()))
            data_.SearchCards(*keyword);
        else
            data_.ClearResultList();
        searchOutOfMemory_ = false;
    } catch (const std::bad_alloc&) {
        // No results rather than a box at every keystroke: said once, until
        // a search succeeds again.
        data_.ClearResultList();
        clearResults();
        resultGrid_->announceCount();
        if (!searchOutOfMemory_)
            reportLoads({QString::fromUtf8(kOutOfMemoryMessage)});
        searchOutOfMemory_ = true;
        return;
    }
    clearResults();
    if (!data_.ResultList().Empty())
        resultGrid_->showRows(data_.ResultList());
    resultGrid_->announceCount();
    showCard(0);
}

void MainWindow::clearResults()
{
    resultGrid_->showNoneRow();
}

void MainWindow::showCard(int row)
{
    // The "none" row stands for an empty result list and shows no card.
    if (data_.ResultList().Empty())
        return;
    presentCard(row);
}

// The panel reaches the screen before the text view is refilled.
void MainWindow::presentCard(int row)
{
    shownCard_ = CardRecord::FromLine(data_.ResultList().Get(static_cast<std::size_t>(row)));
    drawShownCard();
    repaintFromBuffer();
    FillCardText(*cardTextView_, *shownCard_, data_);
    NotifyCardShown(*this);
}

void MainWindow::copyCard(int row)
{
    if (data_.ResultList().Empty())
        return;
    reporter_.Run([this, row] {
        const CardRecord card =
            CardRecord::FromLine(data_.ResultList().Get(static_cast<std::size_t>(row)));
        QStringList lines;
        for (const CardTextLine& line : CardTextLines(card, data_))
            lines.push_back(QString::fromStdString(ToUtf8(line.text)));
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    });
}

void MainWindow::drawShownCard()
{
    const PanelContext context{backBuffer_,      workBitmap_,        backgroundImage_,
                               emptyRangeGrid_,  rangeLowerBlock_,   family_,
                               settings_.online, settings_.stayOnTop};
    DrawCardPanel(context, *shownCard_);
}

void MainWindow::openSettingsDialog()
{
    reporter_.Run([this] { runSettingsDialog(); });
}

void MainWindow::runSettingsDialog()
{
    if (updating_ || !settingsDialog_)
        return;
    settingsDialog_->setOnlineUpdateAvailable(hasUpdateSource());
    settingsDialog_->setOptions(ConfigOptionsOf(settings_));
    settingsDialog_->exec();
}

void MainWindow::applyOptions(const ConfigOptions& options)
{
    StoreConfigOptions(settings_, options);
    applyImeMode();
    applyScrollBars();
    SaveSettings(settings_, appDir_, &savedSettings_);
}

void MainWindow::quit()
{
    if (updating_)
        return;
    QCoreApplication::quit();
}

// On X the frame gives the window system a caption and a taskbar entry to
// restore from; the activation after the restore takes the window back to
// its shape. A window system that minimises the frameless window keeps it
// as it is, in its place.
void MainWindow::minimize()
{
    if (updating_)
        return;
    if (CurrentWindowSystem().minimiseNeedsFrame) {
        clearMask();
        setWindowFlag(Qt::FramelessWindowHint, false);
    }
    showMinimized();
}

void MainWindow::restoreBorderless()
{
    setWindowFlag(Qt::FramelessWindowHint, true);
    show();
    ApplyWindowRegion(this, kMainWindowLayout.clientWidth, kMainWindowLayout.clientHeight);
}

void MainWindow::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        activate();
}

void MainWindow::activate()
{
    reporter_.Run([this] { runActivation(); });
}

// FirstActivation is cleared before the update runs: an activation that
// arrives while the update's question is open must not start it again. An
// error of the update skips the steps after it.
void MainWindow::runActivation()
{
    if (firstActivation_ && settings_.onlineUpdate && hasUpdateSource()) {
        repaintFromBuffer();
        firstActivation_ = false;
        const UpdateResult result = runOnlineUpdate();
        showUpdateResult(result, updateFailure_);
    }
    if (settings_.autoFocus) {
        keywordBox_->setFocus(Qt::ActiveWindowFocusReason);
        keywordBox_->selectAll();
    }
    if (!IsBorderless(this))
        restoreBorderless();
}

// The window is updating for exactly as long as the procedure runs, whichever
// way it leaves, a thrown FileError included: searching, CONFIG, minimise and
// close wait until then.
UpdateResult MainWindow::runOnlineUpdate()
{
    updating_ = true;
    const auto done = qScopeGuard([this] { updating_ = false; });
    const UpdateTarget target{data_, settings_, &savedSettings_};
    return qnd::RunOnlineUpdate(
        target, *client_, updateBaseUrl_,
        [this](std::string_view message, MessageKind kind, ButtonSet buttons) {
            return ask(message, kind, buttons);
        },
        *transfers_, updateChecks_, &updateFailure_);
}

void MainWindow::showUpdateResult(UpdateResult result, FailureCause cause)
{
    if (auto message = MessageForResult(result, cause))
        ask(message->text, message->kind, message->buttons);
}

// Without the message dialog nobody can say OK.
DialogAnswer MainWindow::ask(std::string_view message, MessageKind kind, ButtonSet buttons)
{
    return messageDialog_ ? messageDialog_->showMessage(message, kind, buttons)
                          : DialogAnswer::Cancel;
}

} // namespace qnd
