#include <app/program_windows.h>

#include <utility>

namespace qnd {

ProgramWindows::ProgramWindows(std::string appDir)
    : frm_main(std::move(appDir))
    , frm_sub([this](const ConfigOptions& options) { frm_main.ApplyConfig(options); },
              frm_main.Reporter(), &frm_main)
    , frm_dlg(&frm_main)
{
    frm_main.SetDialogs(&frm_sub, &frm_dlg);
}

} // namespace qnd
