#!/usr/bin/env bash
# Installs, as root on Debian 12, every package needed to build, run and test tavo and update.
# Only what is missing is installed; a second run changes nothing.
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-translations-l10n
    # the profit chart; Qt Charts' CMake files need the OpenGL module's, not pulled in
    qt6-charts-dev libqt6opengl6-dev
    sqlite3 libsqlite3-dev unixodbc-dev odbcinst libsqliteodbc
    # Chinese text on screen and on paper
    fonts-wqy-zenhei fonts-wqy-microhei
    # receipts: printing through CUPS into PDF files, read back in tests
    cups printer-driver-cups-pdf poppler-utils
    # receipt printers: jobs sent and checked through the CUPS library (raw ESC/POS too)
    libcups2-dev
    # workbook export (.xls through libgsf's container, .xlsx through libxlsxwriter)
    # and the independent readers the tests read it back with
    libgsf-1-dev libxlsxwriter-dev libspreadsheet-parseexcel-perl python3-xlrd python3-openpyxl
    # a real window for screenshots
    xvfb xauth imagemagick xdotool
    # the Debian package: icons drawn from the SVG, checks of the package and its menu entries
    librsvg2-bin lintian desktop-file-utils
    # compressed backups, salted password digests
    libzstd-dev zstd libsodium-dev
    # books on a PostgreSQL server: Qt's driver, and a throw-away server for the tests
    libqt6sql6-psql postgresql
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
