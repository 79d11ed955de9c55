#pragma once
// The skinned, borderless main window. It owns the card data, the settings
// and the download client for the whole run, and holds the behaviour of its
// controls: the keyword box, the result grid, the card panel drawn into
// BackBuffer, the card text view, the two lamps, the title
// strip and the three speed buttons, and the handler that runs each time the
// application becomes active.
//
// Every event handler runs its body through the window's error reporter, so
// an error raised inside (a settings file that cannot be written) ends there
// with one message box and the program runs on.
#include <carddata/carddata.h>
#include <carddata/cardrecord.h>
#include <platform/error_report.h>
#include <platform/window_shape.h> // StripDrag
#include <settings/settings.h>
#include <startup/app_dir.h> // ExecutableDir
#include <update/download_client.h>
#include <update/online_update.h>
#include <update/update_codes.h>

#include <QImage>
#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPushButton;

namespace qnd {

class CardTextView;
class KeywordBox;
class ResultGrid;
class SpeedButton;
class MessageDialog;
class SettingsDialog;
class WindowTransferRunner;

// The keys that do what the lamps and the title strip's buttons do, after the
// desktop's conventions: Ctrl+Q and Ctrl+W end the program, Ctrl+, opens the
// preferences; Alt with the first free letter of a caption does what the
// caption's button or lamp does.
struct WindowKeys {
    QKeyCombination settings = Qt::CTRL | Qt::Key_Comma;
    QKeyCombination config = Qt::ALT | Qt::Key_C;
    QKeyCombination online = Qt::ALT | Qt::Key_O;
    QKeyCombination stayOnTop = Qt::ALT | Qt::Key_T;
    QKeyCombination minimize = Qt::CTRL | Qt::Key_M;
    QKeyCombination quit = Qt::CTRL | Qt::Key_Q;
    QKeyCombination close = Qt::CTRL | Qt::Key_W;
};
inline constexpr WindowKeys kWindowKeys{};

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Runs setUp: settings, drawing surfaces and card files of appDir.
    explicit MainWindow(std::string appDir = ExecutableDir(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // The two dialogs are created after the main window; until they are
    // given, the settings button does nothing and the update asks no one.
    void setDialogs(SettingsDialog* settingsDialog, MessageDialog* messageDialog);
    // Where the online update fetches from, and the key its version file
    // must be signed with: the built-in server folder and key unless told
    // otherwise. A source given here asks for the signature that checks
    // names, and for none when it names no key. An empty folder address
    // means no online update: the activation fetches nothing and the
    // settings dialog offers no switch.
    void setUpdateSource(std::unique_ptr<DownloadClient> client, std::string baseUrl,
                         UpdateChecks checks = {});
    bool hasUpdateSource() const { return !updateBaseUrl_.empty(); }

    // Handlers, named for what they do. The ones the user starts directly
    // report an error they raise themselves (through reporter()) and
    // return; the others run inside such a handler. showCard ignores the
    // "none" row.
    void search();
    void clearResults();
    void showCard(int row);
    void openSettingsDialog();
    void minimize();
    void quit();
    void activate();
    UpdateResult runOnlineUpdate();
    // Raises the settings write error to its caller, the settings dialog,
    // which reports it and stays open.
    void applyOptions(const ConfigOptions& options);
    // What a press on a lamp does, also from the keyboard and for a reader;
    // errors are reported here.
    void pressOnlineLamp();
    void pressStayOnTopLamp();
    // Puts the card of the row on the clipboard as the card text view shows
    // it, one line after another; the "none" row copies nothing.
    void copyCard(int row);

    // What the window shows and holds, for the dialogs and for tests.
    const Settings& currentSettings() const { return settings_; }
    const CardData& data() const { return data_; }
    // The window's own card data, for measuring its search beside the
    // keystroke that runs it.
    CardData& data() { return data_; }
    const std::string& appDir() const { return appDir_; }
    const QImage& backBuffer() const { return backBuffer_; }
    bool isUpdating() const { return updating_; }
    bool firstActivation() const { return firstActivation_; }
    // The card on the panel, if any.
    const std::optional<CardRecord>& shownCard() const { return shownCard_; }
    KeywordBox* keywordBox() const { return keywordBox_; }
    ResultGrid* resultGrid() const { return resultGrid_; }
    CardTextView* cardTextView() const { return cardTextView_; }
    SpeedButton* configButton() const { return configButton_; }
    SpeedButton* minimizeButton() const { return minimizeButton_; }
    SpeedButton* quitButton() const { return quitButton_; }
    ErrorReporter& reporter() { return reporter_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Closing from the window system is inert while the update runs, as
    // the quit button is.
    void closeEvent(QCloseEvent* event) override;

private:
    void setUp();
    void createControls();
    void nameControls();
    void createKeys();
    void repaintFromBuffer();
    void pressAt(Qt::MouseButton button, int x, int y, const QPointF& globalPosition);
    void toggleOnline();
    void toggleStayOnTop();
    void applyImeMode();
    void applyScrollBars();
    void presentCard(int row);
    // Adds the message a failed load of path is worth, if any, to messages.
    void noteLoad(ReadResult result, const std::string& path, std::vector<QString>& messages) const;
    // The messages of one step's loads in one report; the same text once.
    void reportLoads(const std::vector<QString>& messages);
    void drawShownCard();
    void makeDrawingSurfaces(int ratio);
    void followPixelRatio();
    void showUpdateResult(UpdateResult result, FailureCause cause);
    void restoreBorderless();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void runActivation();
    void runSettingsDialog();
    DialogAnswer ask(std::string_view message, MessageKind kind, ButtonSet buttons);

    std::string appDir_;
    ErrorReporter reporter_;
    StripDrag stripDrag_;
    Settings settings_;
    // What this copy last read from qnd.ini or saved to it: a save writes
    // only the settings changed since, so another copy's stay.
    Settings savedSettings_;
    CardData data_;
    std::unique_ptr<DownloadClient> client_;
    std::string updateBaseUrl_;
    UpdateChecks updateChecks_;
    FailureCause updateFailure_ = FailureCause::Unknown; // of the last update
    std::unique_ptr<WindowTransferRunner> transfers_;

    QString family_;
    QImage backBuffer_;
    QImage workBitmap_;
    QImage backgroundImage_;              // the window's background picture
    QImage emptyRangeGrid_;               // the empty range grid
    QImage rangeLowerBlock_;              // the range grid's whole lower block
    std::optional<CardRecord> shownCard_; // the card on the panel, if any

    bool firstActivation_ = true;
    bool updating_ = false;
    bool searchOutOfMemory_ = false; // said once until a search succeeds again

    KeywordBox* keywordBox_ = nullptr;
    ResultGrid* resultGrid_ = nullptr;
    CardTextView* cardTextView_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    SpeedButton* configButton_ = nullptr;
    SpeedButton* minimizeButton_ = nullptr;
    SpeedButton* quitButton_ = nullptr;
    SettingsDialog* settingsDialog_ = nullptr;
    MessageDialog* messageDialog_ = nullptr;
};

} // namespace qnd
