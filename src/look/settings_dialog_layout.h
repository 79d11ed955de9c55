#pragma once
// Places of the settings dialog and its controls, in client pixels. Plain
// values without Qt, so that the artwork generator draws the dialog's
// picture to the same places.

#include <look/layout_places.h> // ControlPlace

#include <array>

namespace qnd {

struct OptionBox {
    ControlPlace place;
    const char* caption; // UTF-8
};

struct SettingsDialogLayout {
    int width = 460;
    int height = 200;
    // In tab order: OnlineUpdate, AutoIMEControl, AutoFocus, noScrollBar.
    std::array<OptionBox, 4> options{{
        {{24, 48, 290, 17}, "Quendle起動時にオンラインアップデートを行う。"},
        {{24, 72, 290, 17}, "キーワード入力時、自動的に日本語入力にする。"},
        {{24, 96, 345, 17}, "アクティブ復帰時、フォーカスをキーワード入力欄に移す。"},
        {{24, 120, 337, 17}, "スクロールバーを頑なに表示しない。"},
    }};
    ControlPlace ok{254, 169, 90, 13};
    ControlPlace cancel{349, 169, 90, 13};
};
inline constexpr SettingsDialogLayout kSettingsDialogLayout{};

} // namespace qnd
