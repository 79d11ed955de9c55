#!/usr/bin/env bash
# Quendle in a real X server: a private Xvfb display with openbox as the
# window manager. Types a keyword, checks on a screenshot that the card was
# drawn, switches the Online lamp and checks qnd.ini, then quits with the
# close button. Keeps the last screenshot as an artefact.
#
#   main_window_desktop.sh APP_DIR ARTEFACT_PNG [SCALE]
#
# SCALE (1 unless given) runs Quendle with QT_SCALE_FACTOR=SCALE: the window
# is then SCALE device pixels to each logical pixel, and every place below
# stays a logical one.
set -euo pipefail

app_dir=$1
artefact=$2
scale=${3:-1}
source "$(dirname "$0")/desktop_session.sh"

unset QT_QPA_PLATFORM
start_x_display

# A fresh AppDir: the program, the sample data, and settings that keep the
# online update away from the network.
mkdir "$work/app"
cp "$app_dir/quendle" "$app_dir"/*.csv "$work/app/"
printf '[qnd]\r\nOnlineUpdate=0\r\n' >"$work/app/qnd.ini"
start_quendle "$work/app/quendle"

find_window
snap
expect_cut_corners
find_card_and_switch_online "$work/app/qnd.ini"
close_quendle
echo "desktop run passed; screenshot in $artefact"
