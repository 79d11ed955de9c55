# Sourced first by a desktop test that must run as an ordinary user (Mozc's
# server refuses to run as root): run as root, it stages the program and the
# test's scripts for nobody, runs the test again as nobody, hands back its
# screenshot and exits with its status. As anyone else it does nothing.
# The sourcing script has set `app_dir` and `artefact` from its arguments.
if [ "$(id -u)" = 0 ]; then
    stage=$(mktemp -d /tmp/qnd_user_stage_XXXXXX)
    trap 'rm -rf "$stage"' EXIT
    mkdir "$stage/app"
    here=$(dirname "$0")
    cp "$0" "$here/desktop_session.sh" "$here/as_ordinary_user.sh" "$here/lsan.supp" "$stage/"
    cp "$app_dir/quendle" "$app_dir"/*.csv "$stage/app/"
    chown -R nobody:nogroup "$stage"
    chmod 755 "$stage"
    # The X servers' socket folder, which nobody could not make as root
    # would (on a fresh machine no X server has run yet).
    mkdir -p /tmp/.X11-unix
    chmod 1777 /tmp/.X11-unix
    status=0
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        bash "$stage/$(basename "$0")" "$stage/app" "$stage/artefact.png" || status=$?
    if [ -f "$stage/artefact.png" ]; then
        mkdir -p "$(dirname "$artefact")"
        cp "$stage/artefact.png" "$artefact"
        echo "screenshot in $artefact"
    fi
    exit "$status"
fi
