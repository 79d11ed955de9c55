# Sourced first by a desktop test that serves an update: the script starts
# itself again in a network namespace of its own, so that the build's fixed
# update port is free there whatever else the machine runs; as an ordinary
# user, in a user namespace too. Where no namespace can be made, the test
# uses the machine's own network.
if [ -z "${QND_DESKTOP_PRIVATE_NET:-}" ]; then
    unshare_args=(-n)
    [ "$(id -u)" -ne 0 ] && unshare_args=(-r -n)
    if unshare "${unshare_args[@]}" true 2>/dev/null; then
        exec unshare "${unshare_args[@]}" env QND_DESKTOP_PRIVATE_NET=1 bash "$0" "$@"
    fi
    echo "note: no private network namespace; this test uses the machine's own network" >&2
else
    ip link set lo up
fi
