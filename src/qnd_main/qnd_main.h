#pragma once
// `frm_main`: the skinned, borderless main window. It owns the card data,
// the settings and the download client for the whole run, and holds the
// behaviour of its controls: the keyword box, the result grid, the card
// panel drawn into BackBuffer, the card text view, the two lamps, the title
// strip and the three speed buttons, and the handler that runs each time the
// application becomes active.
//
// Every event handler runs its body through the window's error reporter, so
// an error raised inside (a settings file that cannot be written) ends there
// with one message box and the program runs on.
#include <carddata/carddata.h>
#include <carddata/cardrecord.h>
#include <platform/app_dir.h> // ExecutableDir
#include <platform/error_report.h>
#include <settings/settings.h>
#include <update/download_client.h>
#include <update/update_codes.h>

#include <QImage>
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
class Tfrm_dlg;
class Tfrm_sub;
class WindowTransferRunner;

class Tfrm_main : public QWidget {
    Q_OBJECT
public:
    // Runs FormCreate: settings, drawing surfaces and card files of appDir.
    explicit Tfrm_main(std::string appDir = ExecutableDir(), QWidget* parent = nullptr);
    ~Tfrm_main() override;

    // The two dialogs are created after the main window; until they are
    // given, the settings button does nothing and the update asks no one.
    void SetDialogs(Tfrm_sub* sub, Tfrm_dlg* dlg);
    // Where the online update fetches from: the built-in server folder unless
    // told otherwise.
    void SetUpdateSource(std::unique_ptr<DownloadClient> client, std::string baseUrl);

    // Handlers, named after the controls they serve. The ones the user
    // starts directly report an error they raise themselves (through
    // Reporter) and return; the others run inside such a handler.
    void btn_SearchClick();
    void ClearResults();
    void stg_resultSelectCell(int column, int row);
    void spb_configClick();
    void spb_minimizeClick();
    void spb_quitClick();
    void ape_mainActivate();
    UpdateResult RunOnlineUpdate();
    // Raises the settings write error to its caller, the settings dialog,
    // which reports it and stays open.
    void ApplyConfig(const ConfigOptions& options);

    // What the window shows and holds, for the dialogs and for tests.
    const Settings& CurrentSettings() const { return settings_; }
    const CardData& Data() const { return data_; }
    const std::string& AppDir() const { return appDir_; }
    const QImage& BackBuffer() const { return backBuffer_; }
    bool Updating() const { return updating_; }
    bool FirstActivation() const { return firstActivation_; }
    KeywordBox* Keyword() const { return edt_keyword_; }
    ResultGrid* Grid() const { return stg_result_; }
    CardTextView* CardText() const { return red_CardText_; }
    ErrorReporter& Reporter() { return reporter_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Closing from the window system is inert while the update runs, as
    // the quit button is.
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void CreateControls();
    void FormPaint();
    void FormMouseDown(Qt::MouseButton button, int x, int y);
    void ToggleOnline();
    void ToggleStayOnTop();
    void ApplyImeMode();
    void ApplyScrollBars();
    void ShowCard(int row);
    // Adds the message a failed load of path is worth, if any, to messages.
    void NoteLoad(ReadResult result, const std::string& path, std::vector<QString>& messages) const;
    // The messages of one step's loads in one report; the same text once.
    void ReportLoads(const std::vector<QString>& messages);
    void DrawShownCard();
    void MakeDrawingSurfaces(int ratio);
    void FollowPixelRatio();
    void ShowUpdateResult(UpdateResult result);
    void RestoreBorderless();
    void OnApplicationStateChanged(Qt::ApplicationState state);
    void Activate();
    void OpenSettingsDialog();
    DialogAnswer Ask(std::string_view message, MessageKind kind, ButtonSet buttons);

    std::string appDir_;
    ErrorReporter reporter_;
    Settings settings_;
    // What this copy last read from qnd.ini or saved to it: a save writes
    // only the settings changed since, so another copy's stay.
    Settings savedSettings_;
    CardData data_;
    std::unique_ptr<DownloadClient> client_;
    std::string updateBaseUrl_;
    std::unique_ptr<WindowTransferRunner> transfers_;

    QString family_;
    QImage backBuffer_;
    QImage workBitmap_;
    QImage frmbase_;                      // img_frmbase
    QImage rangebase_;                    // img_rangebase
    QImage rangeall_;                     // img_rangeall
    std::optional<CardRecord> shownCard_; // the card on the panel, if any

    bool firstActivation_ = true;
    bool updating_ = false;
    bool selectEnabled_ = true;
    bool searchOutOfMemory_ = false; // said once until a search succeeds again

    KeywordBox* edt_keyword_ = nullptr;
    ResultGrid* stg_result_ = nullptr;
    CardTextView* red_CardText_ = nullptr;
    QPushButton* btn_Search_ = nullptr;
    SpeedButton* spb_config_ = nullptr;
    SpeedButton* spb_minimize_ = nullptr;
    SpeedButton* spb_quit_ = nullptr;
    Tfrm_sub* frm_sub_ = nullptr;
    Tfrm_dlg* frm_dlg_ = nullptr;
};

} // namespace qnd
