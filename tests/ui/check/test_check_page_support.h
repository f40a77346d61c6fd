#pragma once

#include "fixtures/temp_tree.h"
#include "profiles/profile_format.h"
#include "ui/check/check_page.h"
#include "ui/operations/background_operations.h"
#include "ui/scripted_dialogs.h"
#include "ui/shell/main_window.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace norvale::test {

using namespace Qt::StringLiterals;

// A folder with two forbidden ".tmp" files and no "manifest.txt", which the profile requires: three FAIL
// findings. `clean` holds only allowed files.
struct CheckFixture {
    TempTree tree;
    QString folder;
    QString clean_folder;
    QString profile;

    CheckFixture() {
        tree.write_file(u"pkg/report.pdf"_s, "report bytes");
        tree.write_file(u"pkg/notes.tmp"_s, "scratch");
        tree.write_file(u"pkg/sub/draft.tmp"_s, "draft");
        tree.write_file(u"clean/report.pdf"_s, "report bytes");
        tree.write_file(u"clean/manifest.txt"_s, "list");
        folder = tree.path(u"pkg"_s);
        clean_folder = tree.path(u"clean"_s);
        profile = write_profile(u"profile.json"_s, u"Delivery"_s);
    }

    QString write_profile(const QString& name, const QString& title, bool duplicates = false) {
        PackageProfile p;
        p.profile_id = u"delivery-1"_s;
        p.name = title;
        p.rules.forbidden_extensions = ExtensionsProfileRule{.enabled = true, .extensions = {u".tmp"_s}};
        p.rules.required_files = RequiredPathsProfileRule{.enabled = true, .paths = {u"manifest.txt"_s}};
        if (duplicates) {
            p.rules.duplicate_content = DuplicateContentProfileRule{.enabled = true, .chunk_size = 1 << 20};
        }
        QString path = tree.path(name);
        save_profile(p, path);
        return path;
    }
};

// The window with the Check page installed and every dialog answered from a script.
struct CheckPageHarness {
    CheckPageHarness() {
        auto responder = std::make_unique<ScriptedDialogResponder>();
        dialogs = responder.get();
        window.set_dialog_responder(std::move(responder));
        page = new CheckPage(window.context());
        window.install_page(MainWindow::CheckPage, page);
        window.resize(1366, 768);
        window.show();
        window._navigate_to(MainWindow::CheckPage);
    }

    template <class T> T* find(const QString& name) const {
        T* found = page->findChild<T*>(name);
        if (!found) {
            qWarning("no widget named %s", qPrintable(name));
        }
        return found;
    }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    QString text_of(const QString& label_name) const { return find<QLabel>(label_name)->text(); }
    bool check_in_flight() const { return window.operations().slot(OperationKind::Check).holds_thread(); }
    bool record_in_flight() const {
        return window.operations().slot(OperationKind::RecordExport).holds_thread();
    }
    // Waits for a Save Record run, if one was started, to be cleaned up.
    bool wait_for_record() {
        return QTest::qWaitFor([this] { return !record_in_flight(); }, 60000);
    }

    // Fills both fields, presses "Run Check" and waits for the run's clean-up.
    bool run_check(const QString& folder, const QString& profile) {
        page->folder_field()->setText(folder);
        page->profile_field()->setText(profile);
        const quint64 before = window.operations().slot(OperationKind::Check).run_counter();
        button(u"runCheckButton"_s)->click();
        if (window.operations().slot(OperationKind::Check).run_counter() != before + 1) {
            return false;
        }
        return QTest::qWaitFor([this] { return !check_in_flight(); }, 60000);
    }

    // The texts of the error dialogs shown so far; the dialogs are closed.
    QStringList take_errors() {
        QStringList texts;
        for (QMessageBox* box : window.findChildren<QMessageBox*>(u"errorDialog"_s)) {
            texts << box->text();
            box->setAttribute(Qt::WA_DeleteOnClose, false);
            delete box;
        }
        return texts;
    }

    MainWindow window;
    ScriptedDialogResponder* dialogs = nullptr;
    CheckPage* page = nullptr;
};

} // namespace norvale::test
