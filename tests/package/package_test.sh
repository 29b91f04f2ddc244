#!/usr/bin/env bash
# The Debian package on this machine, as a shop meets it: made from the build directory $1,
# checked by lintian, installed with apt, started as far as the main window, installed again
# over books that hold an order, removed, purged, and installed over books that an earlier
# installation kept beside the programs.
# It installs a system package, so it needs root and a machine without tavo or its books;
# elsewhere it is skipped (exit 77). Everything it made is gone afterwards.
set -euo pipefail

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
ok() { echo "ok: $*"; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in apt-get dpkg dpkg-deb cpack lintian desktop-file-validate sqlite3 setpriv debconf-set-selections Xvfb xdotool; do
    command -v "$tool" >/dev/null || skip "needs $tool (scripts/setup-debian.sh installs it)"
done
if dpkg-query -W -f='${db:Status-Abbrev}' tavo 2>/dev/null | grep -q '^[a-z][a-z]'; then
    skip "tavo is installed on this machine; its books are not for tests"
fi
for dir in /var/lib/tavo /opt/tavo; do
    [ ! -e "$dir" ] || skip "$dir exists: it may hold a shop's books"
done

build=$(cd "$1" && pwd)
books=/var/lib/tavo/devov.uvu
link=/opt/tavo/devov.uvu
work=$(mktemp -d)
chmod 0755 "$work"
had_group=no
getent group tavo >/dev/null && had_group=yes
xvfb_pid=
tavo_pid=
member_pid=
export DEBIAN_FRONTEND=noninteractive

cleanup() {
    set +e
    [ -n "$tavo_pid" ] && kill "$tavo_pid" 2>/dev/null
    [ -n "$member_pid" ] && kill -KILL "$member_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    if dpkg-query -W tavo >/dev/null 2>&1; then
        echo 'tavo tavo/purge-books boolean true' | debconf-set-selections
        dpkg --purge tavo >/dev/null 2>&1
    fi
    echo PURGE | debconf-communicate tavo >/dev/null 2>&1
    # Both were absent at the start: what is there now is this test's.
    rm -rf /var/lib/tavo /opt/tavo
    if [ "$had_group" = no ] && getent group tavo >/dev/null; then
        groupdel tavo
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# sql FILE STATEMENT: runs as root.
sql() { sqlite3 -batch -init /dev/null "$1" "$2"; }
# as_member / as_stranger STATEMENT: a user in the group tavo, and one who is not.
as_member() { setpriv --reuid=nobody --regid=nogroup --groups=tavo sqlite3 -batch -init /dev/null "$books" "$1"; }
as_stranger() { setpriv --reuid=nobody --regid=nogroup --clear-groups sqlite3 -batch -init /dev/null "$books" "$1"; }
orders() { sql "$books" "select count(*) from 主体表 where 桌号 = '$1'"; }
mode() { stat -c '%a %U:%G' "$1"; }
installed() { dpkg-query -W -f='${db:Status-Abbrev}' tavo 2>/dev/null | cut -c1-2; }

check_books_access() {
    [ "$(mode /var/lib/tavo)" = "2770 root:tavo" ] || fail "books folder is $(mode /var/lib/tavo)"
    [ "$(mode "$books")" = "660 root:tavo" ] || fail "books are $(mode "$books")"
    [ "$(readlink "$link")" = "$books" ] || fail "$link does not point to the books"
    as_member "select count(*) from 项目表" >/dev/null || fail "a member of tavo cannot read the books"
    if as_stranger "select count(*) from 项目表" >/dev/null 2>&1; then
        fail "someone outside the group tavo reads the books"
    fi
}

# --- the package -------------------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$work/out/tavo_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$work/out")"
ok "built $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' >"$work/contents"
for path in ./opt/tavo/tavo ./opt/tavo/update ./opt/tavo/tavo-books ./opt/tavo/share/devov-delivered.uvu \
    ./etc/tavo/books.conf \
    ./usr/share/applications/tavo.desktop ./usr/share/applications/tavo-update.desktop \
    ./usr/share/icons/hicolor/scalable/apps/tavo.svg ./usr/share/icons/hicolor/48x48/apps/tavo.png \
    ./usr/share/icons/hicolor/256x256/apps/tavo.png ./usr/share/doc/tavo/copyright ./usr/share/doc/tavo/changelog.gz \
    ./usr/share/doc/tavo/manual/index.html ./usr/share/doc/tavo/manual/ordering.png ./usr/share/doc/tavo/receipt-80mm.png; do
    grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
grep -qx "./opt/tavo/devov.uvu -> $books" "$work/contents" || fail "the package lacks the link to the books"
# The programs by name, update under a name of its own (update alone is too generic for /usr/bin).
for pair in tavo:tavo tavo-update:update tavo-books:tavo-books; do
    grep -qx "./usr/bin/${pair%%:*} -> /opt/tavo/${pair#*:}" "$work/contents" ||
        fail "the package lacks the link /usr/bin/${pair%%:*} to /opt/tavo/${pair#*:}"
done
grep -q '^./usr/bin/update' "$work/contents" && fail "the package ships /usr/bin/update"
# No package of this machine has those names in /usr/bin.
for name in tavo tavo-update tavo-books; do
    if owner=$(dpkg -S "/usr/bin/$name" 2>/dev/null); then
        fail "/usr/bin/$name belongs to another package: $owner"
    fi
done
if grep -q '^./var/' "$work/contents"; then
    fail "the package ships files under /var: dpkg would own the books"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libqt6sql6 libsqlite3-0 libqt6sql6-sqlite libqt6sql6-psql fonts-wqy-zenhei qt6-translations-l10n; do
    [[ ", $depends," == *", $dep"[\ ,]* ]] || fail "Depends lacks $dep: $depends"
done
# Where the books are: a conffile a shop may edit, delivered with comments only.
dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles >"$work/conffiles"
grep -qx /etc/tavo/books.conf "$work/conffiles" || fail "books.conf is no conffile: $(cat "$work/conffiles")"
ok "contents and dependencies"

lintian_rc=0
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || lintian_rc=$?
grep -v 'root privileges' "$work/lintian.log" || true
[ "$lintian_rc" -eq 0 ] || fail "lintian reports an error"
ok "lintian"

dpkg-deb -x "$deb" "$work/x"
desktop-file-validate "$work/x/usr/share/applications/tavo.desktop" "$work/x/usr/share/applications/tavo-update.desktop" ||
    fail "desktop entries"
grep -qx 'Name\[zh_CN\]=柳塘巷餐饮管理系统' "$work/x/usr/share/applications/tavo.desktop" || fail "menu entry name"
grep -qx 'Name=升级程序' "$work/x/usr/share/applications/tavo-update.desktop" || fail "upgrade entry name"
# Task bars match a window to its entry by its class: tavo's is tavo, update's update.
grep -qx 'StartupWMClass=tavo' "$work/x/usr/share/applications/tavo.desktop" || fail "tavo's entry names no window class"
grep -qx 'StartupWMClass=update' "$work/x/usr/share/applications/tavo-update.desktop" || fail "update's entry names no window class"
delivered="$work/x/opt/tavo/share/devov-delivered.uvu"
# The installed manual names only pictures the package holds.
for picture in $(grep -o '<img src="[^"]*"' "$work/x/usr/share/doc/tavo/manual/index.html" | sed 's/<img src="//; s/"$//'); do
    [ -f "$work/x/usr/share/doc/tavo/manual/$picture" ] || fail "the manual's picture $picture is not installed"
done
ok "menu entries"
conf="$work/x/etc/tavo/books.conf"
if grep -v '^#' "$conf" | grep -q '[^[:space:]]'; then
    fail "books.conf holds more than comments"
fi
grep -q 'postgresql://user@host:port/dbname' "$conf" && grep -q '账本' "$conf" && grep -q 'empty file' "$conf" ||
    fail "books.conf does not explain itself"
ok "books.conf: comments only"

# --- first installation --------------------------------------------------------------------
apt-get install -y -q --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
[ "$(installed)" = ii ] || fail "not installed: $(installed)"
gid=$(getent group tavo | cut -d: -f3)
[ -n "$gid" ] && [ "$gid" -lt 1000 ] || fail "no system group tavo"
check_books_access
cmp -s "$books" "$delivered" || fail "first books are not the delivered database"
# Nothing outside the package's own places.
if dpkg -L tavo | grep -Ev '^/(\.|opt|usr|usr/share|usr/bin|usr/bin/tavo(-update|-books)?|etc|etc/tavo|etc/tavo/books\.conf|opt/tavo(/.*)?|usr/share/(applications|icons|doc|lintian)(/.*)?)$'; then
    fail "the package installs files elsewhere"
fi
ok "installed: programs in /opt/tavo, books in /var/lib/tavo for the group tavo"

# --- the installed program, as far as its main window ---------------------------------------
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 120); do
    [ -s "$work/display" ] && break
    sleep 0.5
done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(cat "$work/display")"
mkdir -m 0700 "$work/home"
# Its profile and its data source in a throw-away home (unixODBC takes the user's file from
# ODBCINI, else from the password database, not from HOME).
# Started by name, as from a terminal: the link in /usr/bin finds it.
HOME="$work/home" ODBCINI="$work/home/.odbc.ini" DISPLAY="$display" QT_QPA_PLATFORM=xcb PATH=/usr/bin:/bin tavo >"$work/tavo.log" 2>&1 &
tavo_pid=$!

# wait TITLE: until a window of exactly that title shows, then focus it.
wait_window() {
    local id
    id=$(DISPLAY="$display" timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" | head -1) ||
        { cat "$work/tavo.log" "$work/member.log" 2>/dev/null; DISPLAY="$display" xdotool search --onlyvisible --name "." getwindowname %@ 2>/dev/null; fail "no window \"$1\""; }
    DISPLAY="$display" xdotool windowfocus --sync "$id"
}
keys() { DISPLAY="$display" xdotool "$@"; }

wait_window 初始化设置
ok "first-run dialog"
keys type --delay 20 Admin
keys key Tab
keys type --delay 20 pw
keys key Return
wait_window tavo
keys key Return
wait_window '柳塘巷餐饮管理系统 - 无标题'
kill -0 "$tavo_pid" || fail "tavo ended"
# The window's class is the one its menu entry names.
DISPLAY="$display" xdotool search --onlyvisible --class '^tavo$' >/dev/null || fail "tavo's window is not of class tavo"
# The pages opened the books through the link beside the program.
grep -qx "Database=$link" "$work/home/.odbc.ini" || fail "data source not registered for $link"
[ "$(sql "$books" 'pragma journal_mode')" = wal ] || fail "tavo did not open the books"
ok "tavo starts: first-run dialog, then the main window on the books"

# --- one tavo at a time, and no dead one in the way -----------------------------------------
lock="$books.lock"
[ "$(mode "$lock")" = "660 root:tavo" ] || fail "the lock is $(mode "$lock")"
# member UID CMD...: a person of the group tavo with a home of their own.
member() {
    local uid=$1 home="$work/home-$1"
    shift
    [ -d "$home" ] || { mkdir -m 0700 "$home" && chown "$uid" "$home"; }
    # exec: started with &, the function's own process becomes tavo, whose pid $! is.
    HOME="$home" ODBCINI="$home/.odbc.ini" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
        exec setpriv --reuid="$uid" --regid=nogroup --groups=tavo -- sh -c 'umask 022; exec "$0" "$@"' "$@"
}
member nobody /opt/tavo/tavo >"$work/member.log" 2>&1 &
member_pid=$!
wait_window tavo
keys key Return
rc=0
wait "$member_pid" || rc=$?
[ "$rc" = 2 ] || fail "a second tavo while the first runs ended with $rc"
ok "a member's tavo is refused while another account's tavo runs"

# Logout and shutdown send SIGTERM: tavo ends as when its window is closed.
backups_before=$(ls /var/lib/tavo/backups)
sleep 1 # the exit copy is named to the second
kill -TERM "$tavo_pid"
rc=0
wait "$tavo_pid" || rc=$?
tavo_pid=
[ "$rc" = 0 ] || fail "tavo ended by SIGTERM with $rc"
[ ! -e "$lock" ] || fail "the lock stayed after SIGTERM"
[ "$(sql "$books" 'pragma quick_check')" = ok ] || fail "the books are not whole after SIGTERM"
# Older copies of the day are pruned: the exit copy is a name not there before.
newest=$(ls /var/lib/tavo/backups | grep '^devov-' | tail -1)
[ -n "$newest" ] && ! grep -qx "$newest" <<<"$backups_before" || fail "no copy at the exit by SIGTERM"
ok "SIGTERM: exit code 0, books whole, lock gone, exit copy made"

# Root's tavo made the copies' folder: every member of tavo adds copies to it.
[ "$(mode /var/lib/tavo/backups)" = "2770 root:tavo" ] || fail "the backups folder is $(mode /var/lib/tavo/backups)"
setpriv --reuid=nobody --regid=nogroup --groups=tavo -- sh -c 'umask 022; echo x >/var/lib/tavo/backups/member-copy' ||
    fail "a member of tavo cannot write in the backups folder"
[ "$(stat -c %G /var/lib/tavo/backups/member-copy)" = tavo ] || fail "a member's copy is not the group's"
rm /var/lib/tavo/backups/member-copy
ok "backups folder: group tavo, set-group-id, writable by its members"

# A member's tavo killed outright leaves its lock file; the next member still starts.
member nobody /opt/tavo/tavo >"$work/member.log" 2>&1 &
member_pid=$!
wait_window 欢迎登录柳塘巷餐饮管理系统
kill -KILL "$member_pid"
wait "$member_pid" 2>/dev/null || true
[ "$(mode "$lock")" = "660 nobody:tavo" ] || fail "a member's lock is $(mode "$lock")"
member 65533 /opt/tavo/tavo >"$work/member.log" 2>&1 &
member_pid=$!
wait_window 欢迎登录柳塘巷餐饮管理系统
# The books have their administrator: a member meets the login. Ended like a logout: code 0.
kill -TERM "$member_pid"
rc=0
wait "$member_pid" || rc=$?
[ "$rc" = 0 ] || { cat "$work/member.log"; fail "after a killed tavo, the next member's ended with $rc"; }
ok "a killed tavo of one member never locks out another"

# update by its name in /usr/bin: its window is of the class its menu entry names.
member nobody tavo-update >"$work/member.log" 2>&1 &
member_pid=$!
wait_window '升级程序 - 柳塘巷餐饮管理系统'
DISPLAY="$display" xdotool search --onlyvisible --class '^update$' >/dev/null || fail "update's window is not of class update"
kill -TERM "$member_pid"
wait "$member_pid" 2>/dev/null || true
member_pid=
PATH=/usr/bin:/bin tavo-books check "$books" >/dev/null 2>&1 || fail "tavo-books by name does not check the books"
ok "update and tavo-books by name; window classes match the menu entries"
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=

# --- installed again over books that hold an order ------------------------------------------
as_member "insert into 主体表 (时间, 桌号, 扁肉单价, 扁肉数量, 合计) values ('2026-05-01 12:30:00', '柜台一', 6.0, 2, 12.0)"
[ "$(orders 柜台一)" = 1 ] || fail "the order was not stored"
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i over the books"; }
[ "$(orders 柜台一)" = 1 ] || fail "installing again lost the order"
check_books_access
ok "installed again: the order is still there"

# --- removed, then purged with nobody to answer ---------------------------------------------
apt-get remove -y -q tavo >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove"; }
[ "$(installed)" = rc ] || fail "after remove: $(installed)"
[ ! -e /opt/tavo/tavo ] && [ ! -L "$link" ] || fail "remove left the programs"
[ "$(orders 柜台一)" = 1 ] || fail "remove lost the order"
# What tavo keeps beside the books stays with them.
beside="$books.state $books.lock $books.rescued $books-wal $books-shm"
for f in $beside; do
    [ -e "$f" ] || install -m 0660 -g tavo /dev/null "$f"
done
dpkg --purge tavo >"$work/dpkg.log" 2>&1 </dev/null || { cat "$work/dpkg.log"; fail "dpkg --purge"; }
dpkg-query -W tavo >/dev/null 2>&1 && fail "purge left tavo known to dpkg"
# Before anything opens the books: SQLite's last close removes an empty -wal and -shm.
for f in $beside; do
    [ -e "$f" ] || fail "a purge that kept the books deleted $f"
done
[ "$(orders 柜台一)" = 1 ] || fail "a purge nobody answered deleted the books"
[ ! -e /etc/tavo/books.conf ] || fail "purge left /etc/tavo/books.conf"
ok "removed and purged: the books stay"

apt-get install -y -q --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install after purge"; }
[ "$(orders 柜台一)" = 1 ] || fail "installing after a purge replaced the books"
check_books_access
ok "installed after purge: the kept books are used"

# --- purge that deletes the books -----------------------------------------------------------
echo 'tavo tavo/purge-books boolean true' | debconf-set-selections
dpkg --purge tavo >"$work/dpkg.log" 2>&1 </dev/null || { cat "$work/dpkg.log"; fail "dpkg --purge"; }
[ ! -e /var/lib/tavo ] || fail "a purge answered yes kept $(ls -A /var/lib/tavo)"
ok "purge answered yes: the books are gone"

# --- books an earlier installation kept beside the programs ---------------------------------
mkdir -p /opt/tavo
cp "$delivered" "$link"
sql "$link" "insert into 主体表 (时间, 桌号, 合计) values ('2025-01-02 09:00:00', '旧账', 8.0)"
# Books in both places: the installation stops and moves nothing.
mkdir -m 0700 /var/lib/tavo
cp "$delivered" "$books"
if dpkg -i "$deb" >"$work/dpkg.log" 2>&1; then
    fail "installed over books in both places"
fi
[ -f "$link" ] && [ ! -L "$link" ] || fail "the refused installation touched $link"
[ "$(sql "$link" "select count(*) from 主体表 where 桌号 = '旧账'")" = 1 ] || fail "the refused installation changed $link"
cmp -s "$books" "$delivered" || fail "the refused installation changed $books"
dpkg --purge tavo >/dev/null 2>&1 </dev/null || true
rm -rf /var/lib/tavo
# Only beside the programs: they move to /var/lib/tavo.
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i over books in /opt/tavo"; }
[ "$(orders 旧账)" = 1 ] || fail "the earlier books did not move to $books"
check_books_access
ok "books kept beside the programs moved to /var/lib/tavo"

echo 'tavo tavo/purge-books boolean true' | debconf-set-selections
dpkg --purge tavo >/dev/null 2>&1 </dev/null || fail "final purge"
echo "package test passed"
