#!/usr/bin/env bash
# Only the host touches files, dialogs, processes and the network; logic never includes widgets.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

io='#include <(QFile|QFileInfo|QDir|QDirIterator|QSaveFile|QTemporaryFile|QFileDialog|QProcess|QDesktopServices|QNetworkAccessManager|QNetworkReply|QLockFile|QStandardPaths|fstream|filesystem|cstdio)>'
if hits=$(grep -rnE "$io" src --include='*.h' --include='*.cpp' | grep -vE '^src/(host|cli)/'); then
    echo "File system, dialog, process or network access outside src/host:"
    echo "$hits"
    status=1
fi

widgets='#include <(QtWidgets|QWidget|QApplication|QMainWindow|QDialog|QMenu|QAction|QLabel|QPushButton|QAbstractScrollArea|QLineEdit|QComboBox|QMessageBox|QFileDialog)'
if hits=$(grep -rnE "$widgets" src --include='*.h' --include='*.cpp' | grep -vE '^src/([a-z]+/)+ui/|^src/app/'); then
    echo "Widget headers in logic code (widgets belong in a ui/ folder):"
    echo "$hits"
    status=1
fi
exit $status
