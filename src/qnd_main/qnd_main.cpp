#include <qnd_main/qnd_main.h>

#include <carddata/cardrecord.h>
#include <carddata/cp932.h>
#include <fileio/file_error.h>
#include <fileio/whole_file.h>
#include <platform/canvas.h>
#include <platform/control_place.h>
#include <platform/palette.h>
#include <platform/pointer.h>
#include <platform/speed_button.h>
#include <platform/ui_font.h>
#include <platform/window_shape.h>
#include <qnd_dlg/qnd_dlg.h>
#include <qnd_main/card_panel.h>
#include <qnd_main/card_text_view.h>
#include <qnd_main/keyword_box.h>
#include <qnd_main/main_window_layout.h>
#include <qnd_main/result_grid.h>
#include <qnd_main/result_row.h>
#include <qnd_main/update_transfers.h>
#include <qnd_sub/qnd_sub.h>
#include <update/online_update.h>
#include <update/update_url.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <new>
#include <utility>

namespace qnd {
namespace {

constexpr const char* kTitle = "Quendle";

QImage Artwork(const char* name)
{
    return QImage(QString(":/artwork/%1.png").arg(QLatin1String(name)))
        .convertToFormat(QImage::Format_RGB32);
}

bool IsBorderless(const QWidget* window)
{
    return window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

} // namespace

Tfrm_main::Tfrm_main(std::string appDir, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , appDir_(std::move(appDir))
    , reporter_(this)
    , data_(appDir_)
    , client_(std::make_unique<DownloadClient>())
    , updateBaseUrl_(kUpdateBaseUrl)
    , transfers_(std::make_unique<WindowTransferRunner>(this))
{
    FormCreate();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &Tfrm_main::OnApplicationStateChanged, Qt::QueuedConnection);
}

Tfrm_main::~Tfrm_main() = default;

void Tfrm_main::SetDialogs(Tfrm_sub* sub, Tfrm_dlg* dlg)
{
    frm_sub_ = sub;
    frm_dlg_ = dlg;
}

void Tfrm_main::SetUpdateSource(std::unique_ptr<DownloadClient> client, std::string baseUrl)
{
    client_ = std::move(client);
    updateBaseUrl_ = std::move(baseUrl);
}

// The order matters: the settings come before everything that reads them,
// and the card files last, since loading the card list applies the
// revisions only when Online is on.
void Tfrm_main::FormCreate()
{
    QGuiApplication::setApplicationDisplayName(QLatin1String(kTitle));
    setWindowTitle(QLatin1String(kTitle));
    family_ = JapaneseUiFamily();
    setFont(JapaneseUiFont(family_, kMainWindowLayout.fontPixels));
    setFixedSize(kMainWindowLayout.clientWidth, kMainWindowLayout.clientHeight);
    SetFillColor(this, kMainWindowLayout.body);
    CreateControls();

    MakeDrawingSurfaces(WholePixelRatio(devicePixelRatioF()));
    firstActivation_ = true;
    updating_ = false;
    settings_ = LoadSettings(appDir_);
    savedSettings_ = settings_;
    SetStayOnTop(this, settings_.StayOnTop);
    ApplyImeMode();
    ApplyScrollBars();
    PaintBackground(backBuffer_, frmbase_, settings_.Online, settings_.StayOnTop);
    ClearResults();
    ApplyWindowRegion(this, kMainWindowLayout.clientWidth, kMainWindowLayout.clientHeight);
    std::vector<QString> messages;
    const std::string cardPath = appDir_ + kCardFileName;
    NoteLoad(data_.LoadCardList(cardPath, settings_.Online), cardPath, messages);
    const std::string explanationPath = appDir_ + kExplanationFileName;
    NoteLoad(data_.LoadExplanationList(explanationPath), explanationPath, messages);
    // Said once the window is up and its event loop runs, not inside its
    // creation.
    if (!messages.empty())
        QMetaObject::invokeMethod(
            this, [this, messages] { ReportLoads(messages); }, Qt::QueuedConnection);
}

void Tfrm_main::NoteLoad(ReadResult result, const std::string& path,
                         std::vector<QString>& messages) const
{
    if (result && data_.RevisionFileStatus() == ReadStatus::TooLarge &&
        path == appDir_ + kCardFileName)
        NoteLoad(ReadStatus::TooLarge, appDir_ + kRevisionFileName, messages);
    const std::optional<std::string> message = ReadFailureMessage(result, path);
    if (!message)
        return;
    const QString text = QString::fromStdString(*message); // UTF-8, paths included
    if (std::find(messages.begin(), messages.end(), text) == messages.end())
        messages.push_back(text);
}

void Tfrm_main::ReportLoads(const std::vector<QString>& messages)
{
    if (!messages.empty())
        reporter_.Report(QStringList(messages.begin(), messages.end()).join(QLatin1Char('\n')));
}

// BackBuffer and the artwork at the screen's whole device pixel ratio, so
// the panel is drawn at the screen's resolution.
void Tfrm_main::MakeDrawingSurfaces(int ratio)
{
    frmbase_ = ScaledArtwork(Artwork("frmbase"), ratio);
    rangebase_ = ScaledArtwork(Artwork("rangebase"), ratio);
    rangeall_ = ScaledArtwork(Artwork("rangeall"), ratio);
    backBuffer_ = MakeBitmap(kMainWindowLayout.clientWidth, kMainWindowLayout.clientHeight, ratio);
}

// On a screen of another ratio (the window moved, or the screen's scale
// changed) the picture is drawn again for it: background, lamps and the card
// last shown.
void Tfrm_main::FollowPixelRatio()
{
    const int ratio = WholePixelRatio(devicePixelRatioF());
    if (ratio == PixelRatio(backBuffer_))
        return;
    MakeDrawingSurfaces(ratio);
    if (shownCard_)
        DrawShownCard();
    else
        PaintBackground(backBuffer_, frmbase_, settings_.Online, settings_.StayOnTop);
}

void Tfrm_main::CreateControls()
{
    edt_keyword_ = new KeywordBox(this);
    Place(edt_keyword_, kMainWindowLayout.keyword);
    SetFillColor(edt_keyword_, kMainWindowLayout.controlFill);
    connect(edt_keyword_, &QLineEdit::textChanged, this,
            [this] { reporter_.Run([this] { btn_SearchClick(); }); });

    stg_result_ = new ResultGrid(family_, this);
    Place(stg_result_, kMainWindowLayout.result);
    connect(stg_result_, &ResultGrid::SelectCell, this,
            [this](int row) { reporter_.Run([this, row] { stg_resultSelectCell(0, row); }); });

    red_CardText_ = new CardTextView(family_, this);
    Place(red_CardText_, kMainWindowLayout.cardText);
    red_CardText_->SetKeywordBox(edt_keyword_);

    // Hidden and never clicked by the program; kept so that a click would
    // run the same search as typing does.
    btn_Search_ = new QPushButton(QStringLiteral("search"), this);
    Place(btn_Search_, kMainWindowLayout.search);
    btn_Search_->setFocusPolicy(Qt::NoFocus);
    btn_Search_->hide();
    connect(btn_Search_, &QPushButton::clicked, this,
            [this] { reporter_.Run([this] { btn_SearchClick(); }); });

    spb_config_ =
        MakeSpeedButton(this, kMainWindowLayout.config, QStringLiteral(":/artwork/btn_config.png"));
    spb_minimize_ = MakeSpeedButton(this, kMainWindowLayout.minimize,
                                    QStringLiteral(":/artwork/btn_minimize.png"));
    spb_quit_ =
        MakeSpeedButton(this, kMainWindowLayout.quit, QStringLiteral(":/artwork/btn_quit.png"));
    connect(spb_config_, &QAbstractButton::clicked, this, &Tfrm_main::spb_configClick);
    connect(spb_minimize_, &QAbstractButton::clicked, this, &Tfrm_main::spb_minimizeClick);
    connect(spb_quit_, &QAbstractButton::clicked, this, &Tfrm_main::spb_quitClick);

    setTabOrder(edt_keyword_, stg_result_);
    setTabOrder(stg_result_, red_CardText_);
}

void Tfrm_main::ApplyImeMode()
{
    edt_keyword_->SetImeMode(settings_.AutoIMEControl ? ImeMode::imHira : ImeMode::imDontCare);
}

void Tfrm_main::ApplyScrollBars()
{
    stg_result_->SetScrollBars(!settings_.noScrollBar);
    red_CardText_->ApplySettings(settings_);
}

void Tfrm_main::paintEvent(QPaintEvent*)
{
    FollowPixelRatio();
    QPainter painter(this);
    painter.drawImage(0, 0, backBuffer_);
}

// Called where the picture must be on the screen before the handler goes on.
void Tfrm_main::FormPaint()
{
    repaint();
}

void Tfrm_main::closeEvent(QCloseEvent* event)
{
    if (updating_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void Tfrm_main::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = PointerPixel(event->position());
    reporter_.Run([&] { FormMouseDown(event->button(), at.x(), at.y()); });
}

void Tfrm_main::FormMouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    if (PointInRect(x, y, kPanelLayout.onlineHit)) {
        ToggleOnline();
        return;
    }
    if (PointInRect(x, y, kPanelLayout.stayOnTopHit)) {
        ToggleStayOnTop();
        return;
    }
    // The press grab is the window system's once the move starts; a press
    // elsewhere needs no release of its own.
    if (PointInRect(x, y, kPanelLayout.titleStripHit))
        StartWindowMove(this);
}

void Tfrm_main::ToggleOnline()
{
    settings_.Online = !settings_.Online;
    PaintToggleLamps(backBuffer_, settings_.Online, settings_.StayOnTop);
    FormPaint();
    const std::string cardPath = appDir_ + kCardFileName;
    const ReadResult loaded = data_.LoadCardList(cardPath, settings_.Online);
    std::vector<QString> messages;
    NoteLoad(loaded, cardPath, messages);
    if (loaded.Status() == ReadStatus::OutOfMemory) {
        // The list is the one the lamp showed before: so is the lamp again,
        // and there is nothing to save.
        settings_.Online = !settings_.Online;
        PaintToggleLamps(backBuffer_, settings_.Online, settings_.StayOnTop);
        FormPaint();
        ReportLoads(messages);
        return;
    }
    btn_SearchClick();
    SaveSettings(settings_, appDir_, &savedSettings_);
    ReportLoads(messages);
}

void Tfrm_main::ToggleStayOnTop()
{
    settings_.StayOnTop = !settings_.StayOnTop;
    PaintToggleLamps(backBuffer_, settings_.Online, settings_.StayOnTop);
    FormPaint();
    SetStayOnTop(this, settings_.StayOnTop);
    FormPaint();
    ApplyWindowRegion(this, kMainWindowLayout.clientWidth, kMainWindowLayout.clientHeight);
    SaveSettings(settings_, appDir_, &savedSettings_);
}

void Tfrm_main::btn_SearchClick()
{
    if (updating_)
        return;
    // A character Shift-JIS cannot hold is in no card line.
    try {
        if (auto keyword = FromUtf8(edt_keyword_->text().toStdString()))
            data_.SearchCards(*keyword);
        else
            data_.ClearResultList();
        searchOutOfMemory_ = false;
    } catch (const std::bad_alloc&) {
        // No results rather than a box at every keystroke: said once, until
        // a search succeeds again.
        data_.ClearResultList();
        ClearResults();
        if (!searchOutOfMemory_)
            ReportLoads({QString::fromUtf8(kOutOfMemoryMessage)});
        searchOutOfMemory_ = true;
        return;
    }
    ClearResults();
    if (!data_.ResultList().Empty())
        stg_result_->ShowRows(data_.ResultList());
    stg_resultSelectCell(0, 0);
}

void Tfrm_main::ClearResults()
{
    selectEnabled_ = false;
    stg_result_->ShowNoneRow();
    selectEnabled_ = true;
}

void Tfrm_main::stg_resultSelectCell(int, int row)
{
    if (!selectEnabled_)
        return;
    if (stg_result_->Cell(0) == kNoResultsRow)
        return;
    ShowCard(row);
}

// The panel reaches the screen before the text view is refilled.
void Tfrm_main::ShowCard(int row)
{
    shownCard_ = CardRecord::FromLine(data_.ResultList().Get(static_cast<std::size_t>(row)));
    DrawShownCard();
    FormPaint();
    FillCardText(*red_CardText_, *shownCard_, data_);
}

void Tfrm_main::DrawShownCard()
{
    const PanelContext context{backBuffer_, workBitmap_, frmbase_,         rangebase_,
                               rangeall_,   family_,     settings_.Online, settings_.StayOnTop};
    DrawCardPanel(context, *shownCard_);
}

void Tfrm_main::spb_configClick()
{
    reporter_.Run([this] { OpenSettingsDialog(); });
}

void Tfrm_main::OpenSettingsDialog()
{
    if (updating_ || !frm_sub_)
        return;
    frm_sub_->SetOptions(ConfigOptionsOf(settings_));
    frm_sub_->exec();
}

void Tfrm_main::ApplyConfig(const ConfigOptions& options)
{
    StoreConfigOptions(settings_, options);
    ApplyImeMode();
    ApplyScrollBars();
    SaveSettings(settings_, appDir_, &savedSettings_);
}

void Tfrm_main::spb_quitClick()
{
    if (updating_)
        return;
    QCoreApplication::quit();
}

// The frame gives the window system a caption and a taskbar entry to restore
// from; the activation after the restore takes the window back to its shape.
void Tfrm_main::spb_minimizeClick()
{
    if (updating_)
        return;
    clearMask();
    setWindowFlag(Qt::FramelessWindowHint, false);
    showMinimized();
}

void Tfrm_main::RestoreBorderless()
{
    setWindowFlag(Qt::FramelessWindowHint, true);
    show();
    ApplyWindowRegion(this, kMainWindowLayout.clientWidth, kMainWindowLayout.clientHeight);
}

void Tfrm_main::OnApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        ape_mainActivate();
}

void Tfrm_main::ape_mainActivate()
{
    reporter_.Run([this] { Activate(); });
}

// FirstActivation is cleared before the update runs: an activation that
// arrives while the update's question is open must not start it again. An
// error of the update skips the steps after it.
void Tfrm_main::Activate()
{
    if (firstActivation_ && settings_.OnlineUpdate) {
        FormPaint();
        firstActivation_ = false;
        ShowUpdateResult(RunOnlineUpdate());
    }
    if (settings_.AutoFocus) {
        edt_keyword_->setFocus(Qt::ActiveWindowFocusReason);
        edt_keyword_->selectAll();
    }
    if (!IsBorderless(this))
        RestoreBorderless();
}

UpdateResult Tfrm_main::RunOnlineUpdate()
{
    const UpdateTarget target{data_, settings_, updating_, &savedSettings_};
    return qnd::RunOnlineUpdate(
        target, *client_, updateBaseUrl_,
        [this](std::string_view message, MessageKind kind, ButtonSet buttons) {
            return Ask(message, kind, buttons);
        },
        *transfers_);
}

void Tfrm_main::ShowUpdateResult(UpdateResult result)
{
    if (auto message = MessageForResult(result))
        Ask(message->text, message->kind, message->buttons);
}

// Without the message dialog nobody can say OK.
DialogAnswer Tfrm_main::Ask(std::string_view message, MessageKind kind, ButtonSet buttons)
{
    return frm_dlg_ ? frm_dlg_->Execute(message, kind, buttons) : DialogAnswer::Cancel;
}

} // namespace qnd
