// The properties dialog on a copy of the default head pack, driven through
// its real button, combo box and edit fields.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FilePropertiesDialog.h"
#include "HoverComboBox.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "ShowPackage.h"

namespace {

namespace fs = std::filesystem;

class FileProperties : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(PvrtResources());
        char name[] = "/tmp/properties_test_XXXXXX";
        dir_ = mkdtemp(name);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A copy of the default head pack at `relative` under the test folder, read.
    std::string ReadCopy(const std::string& relative) {
        const fs::path path = dir_ / relative;
        fs::create_directories(path.parent_path());
        fs::copy_file(fs::path(PV_STAGE_DIR) / "Default/Male.hdx", path);
        EXPECT_EQ(package_.ReadPack(path.c_str(), 1), 1);
        return path.string();
    }

    // Runs the dialog; `act` works on it while it is open.
    INT_PTR Run(CFilePropertiesDialog& dialog, const std::function<void(CFilePropertiesDialog&)>& act) {
        QTimer::singleShot(0, [&] {
            act(dialog);
            if (dialog.GetWidget() && dialog.GetWidget()->isVisible())
                QTest::keyClick(dialog.GetWidget(), Qt::Key_Escape);
        });
        return dialog.DoModal();
    }
    static QWidget* Item(CFilePropertiesDialog& d, int id) { return d.GetDlgItemWidget(id); }
    static QPushButton* Button(CFilePropertiesDialog& d) { return qobject_cast<QPushButton*>(Item(d, 3)); }
    static QComboBox* Combo(CFilePropertiesDialog& d) { return qobject_cast<QComboBox*>(Item(d, 1177)); }
    static QLineEdit* Edit(CFilePropertiesDialog& d, int id) { return qobject_cast<QLineEdit*>(Item(d, id)); }
    static void Type(QWidget* widget, const QString& text) {
        if (auto* combo = qobject_cast<QComboBox*>(widget)) widget = combo->lineEdit();
        QTest::mouseDClick(widget, Qt::LeftButton);
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        // One key event per character with its text, as a keyboard or an
        // input method delivers characters beyond ASCII.
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }
    FileInfoBlock Info() const {
        FileInfoBlock block{};
        package_.GetHeadDefinitionFileInfo(&block);
        return block;
    }

    fs::path dir_;
    ShowPackage package_;
};

TEST_F(FileProperties, OpensLockedAndTheSecondPressStoresWhatWasTyped) {
    const std::string path = ReadCopy("Male.hdx");
    const FileInfoBlock before = Info();
    CFilePropertiesDialog dialog(&package_, FILETYPE_HDP);
    const INT_PTR result = Run(dialog, [&](CFilePropertiesDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1077), "Male.hdx");
        EXPECT_EQ(d.GetDlgItemText(1078).toStdString(), dir_.string() + "/");
        EXPECT_EQ(d.GetDlgItemText(1080).toStdString(), std::to_string(fs::file_size(path)) + " bytes");
        EXPECT_TRUE(d.GetDlgItemText(1079).endsWith('\n'));  // ctime's form
        EXPECT_EQ(d.GetDlgItemText(1079).size(), 25);
        EXPECT_EQ(Edit(d, 1178)->text(), QString::fromUtf8(before.author));
        EXPECT_FALSE(Combo(d)->isEnabled());
        EXPECT_TRUE(Edit(d, 1180)->isReadOnly());
        EXPECT_EQ(Combo(d)->count(), 6);

        QTest::mouseClick(Button(d), Qt::LeftButton);
        EXPECT_TRUE(d.IsEditMode());
        EXPECT_TRUE(Combo(d)->isEnabled());
        EXPECT_FALSE(Edit(d, 1180)->isReadOnly());
        EXPECT_EQ(Button(d)->text(), "&OK");
        Type(Combo(d), "cARTOONS");
        Type(Edit(d, 1180), QString(100, 'T'));
        Type(Edit(d, 1178), QString(40, 'a'));
        QTest::mouseClick(Button(d), Qt::LeftButton);
    });
    EXPECT_EQ(result, IDOK);
    const FileInfoBlock after = Info();
    EXPECT_EQ(after.categoryId, 3);
    EXPECT_STREQ(after.category, "cARTOONS");
    EXPECT_EQ(std::string(after.title), std::string(63, 'T'));
    EXPECT_EQ(std::string(after.author), std::string(31, 'a'));
    EXPECT_STREQ(after.company, before.company);
    EXPECT_STREQ(after.comment, before.comment);
}

TEST_F(FileProperties, AnUnknownCategoryKeepsItsTextWithIdZeroAndCancelStoresNothing) {
    ReadCopy("Male.hdx");
    {
        CFilePropertiesDialog dialog(&package_, FILETYPE_HDP);
        EXPECT_EQ(Run(dialog, [&](CFilePropertiesDialog& d) {
            QTest::mouseClick(Button(d), Qt::LeftButton);
            Type(Combo(d), "Robots");
            Type(Edit(d, 1181), "changed");
        }), IDCANCEL);
    }
    EXPECT_STRNE(Info().keyword, "changed");

    CFilePropertiesDialog dialog(&package_, FILETYPE_HDP);
    EXPECT_EQ(Run(dialog, [&](CFilePropertiesDialog& d) {
        QTest::mouseClick(Button(d), Qt::LeftButton);
        Type(Combo(d), "Robots");
        QTest::mouseClick(Button(d), Qt::LeftButton);
    }), IDOK);
    EXPECT_EQ(Info().categoryId, 0);
    EXPECT_STREQ(Info().category, "Robots");

    // Shown again, the locked box carries the stored text in its overlay.
    CFilePropertiesDialog again(&package_, FILETYPE_HDP);
    Run(again, [&](CFilePropertiesDialog& d) {
        auto* overlay = d.GetWidget()->findChild<QLabel*>();
        for (QLabel* label : Combo(d)->findChildren<QLabel*>()) overlay = label;
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->text(), "Robots");
        EXPECT_TRUE(overlay->isVisible());
    });
}

TEST_F(FileProperties, ALongPathIsShortenedInNameAndFolder) {
    const std::string deep(60, 'd');  // the whole path stays within 260 bytes
    ReadCopy(deep + "/" + deep + "/" + std::string(70, 'n') + ".hdx");
    CFilePropertiesDialog dialog(&package_, FILETYPE_HDP);
    Run(dialog, [&](CFilePropertiesDialog& d) {
        for (int id : {1077, 1078}) {
            auto* label = qobject_cast<QLabel*>(Item(d, id));
            ASSERT_TRUE(label);
            EXPECT_TRUE(label->text().contains(QChar(0x2026))) << id;
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), Item(d, 1077)->width()) << id;
        }
        EXPECT_TRUE(d.GetDlgItemText(1077).endsWith(".hdx"));
    });
}

TEST_F(FileProperties, AFileGoneFromDiskStillShowsAndKeepsItsInformation) {
    const std::string path = ReadCopy("Gone.hdx");
    FileInfoBlock block = Info();
    std::strcpy(block.title, "Kept title");
    package_.SetHeadDefinitionFileInfo(&block);
    fs::remove(path);

    CFilePropertiesDialog dialog(&package_, FILETYPE_HDP);
    EXPECT_EQ(Run(dialog, [&](CFilePropertiesDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1077), "Gone.hdx");
        EXPECT_TRUE(d.GetDlgItemText(1079).isEmpty());
        EXPECT_TRUE(d.GetDlgItemText(1080).isEmpty());
        EXPECT_EQ(Edit(d, 1180)->text(), "Kept title");
        QTest::mouseClick(Button(d), Qt::LeftButton);
        Type(Edit(d, 1181), "typed");
        QTest::mouseClick(Button(d), Qt::LeftButton);
    }), IDOK);
    EXPECT_STREQ(Info().keyword, "typed");
    EXPECT_STREQ(Info().title, "Kept title");
    EXPECT_STREQ(Info().author, block.author);
}

TEST_F(FileProperties, TextsOfOtherWritersShowAsWindows1252AndComeBackInTheirEncoding) {
    ReadCopy("Other.hdx");
    FileInfoBlock block = Info();
    block.categoryId = 0;
    std::strcpy(block.category, "Caf\xE9s");            // Windows-1252, as other writers store it
    std::strcpy(block.author, "Caf\xE9 Ren\xE9");
    std::strcpy(block.company, "Ma\xEEtre");
    std::strcpy(block.keyword, "na\xEFve");
    std::strcpy(block.comment, "D\xC3\xA9j\xC3\xA0 vu");  // UTF-8
    package_.SetHeadDefinitionFileInfo(&block);

    CFilePropertiesDialog dialog(&package_, FILETYPE_HDP);
    EXPECT_EQ(Run(dialog, [&](CFilePropertiesDialog& d) {
        EXPECT_EQ(Combo(d)->currentText(), QString::fromUtf8("Cafés"));
        EXPECT_EQ(Edit(d, 1178)->text(), QString::fromUtf8("Café René"));
        EXPECT_EQ(Edit(d, 1179)->text(), QString::fromUtf8("Maître"));
        EXPECT_EQ(Edit(d, 1181)->text(), QString::fromUtf8("naïve"));
        QTest::mouseClick(Button(d), Qt::LeftButton);
        Type(Edit(d, 1180), "New title");
        Type(Edit(d, 1181), QString::fromUtf8("naïve café"));  // fits Windows-1252
        Type(Edit(d, 1179), QString::fromUtf8("Maître 東京"));  // does not
        QTest::mouseClick(Button(d), Qt::LeftButton);
    }), IDOK);
    const FileInfoBlock after = Info();
    EXPECT_STREQ(after.title, "New title");
    // Untouched fields byte for byte, edited ones in their own encoding where it fits.
    EXPECT_STREQ(after.category, "Caf\xE9s");
    EXPECT_EQ(after.categoryId, 0);
    EXPECT_STREQ(after.author, "Caf\xE9 Ren\xE9");
    EXPECT_STREQ(after.comment, "D\xC3\xA9j\xC3\xA0 vu");
    EXPECT_STREQ(after.keyword, "na\xEFve caf\xE9");
    EXPECT_STREQ(after.company, "Ma\xC3\xAEtre \xE6\x9D\xB1\xE4\xBA\xAC");
}

// OK with nothing changed, by Enter while locked or by the button once
// unlocked, stores nothing and leaves the file unwritten.
TEST_F(FileProperties, OkWithoutAChangeStoresAndWritesNothing) {
    ReadCopy("Male.hdx");
    int writes = 0;
    for (bool unlock : {false, true}) {
        CFilePropertiesDialog dialog(&package_, FILETYPE_HDP);
        dialog.SetFileWriter([&] { return ++writes, true; });
        EXPECT_EQ(Run(dialog, [&](CFilePropertiesDialog& d) {
            if (unlock) {
                QTest::mouseClick(Button(d), Qt::LeftButton);
                Type(Edit(d, 1180), Edit(d, 1180)->text());  // typed over with the same
                QTest::mouseClick(Button(d), Qt::LeftButton);
            } else {
                QTest::keyClick(Edit(d, 1180), Qt::Key_Return);
            }
            EXPECT_TRUE(!d.GetWidget() || !d.GetWidget()->isVisible()) << "OK left the dialog open";
        }), IDCANCEL) << unlock;
    }
    EXPECT_EQ(writes, 0);
}

// A file that cannot be written: the package gets its former information
// back, the dialog stays open with what was typed, and OK tries again.
TEST_F(FileProperties, AFailedWriteKeepsTheDialogOpenWithTheEdits) {
    ReadCopy("Male.hdx");
    const FileInfoBlock before = Info();
    std::vector<std::string> titlesWritten;
    bool fail = true;
    CFilePropertiesDialog dialog(&package_, FILETYPE_HDP);
    dialog.SetFileWriter([&] {
        titlesWritten.push_back(Info().title);
        return !std::exchange(fail, false);
    });
    EXPECT_EQ(Run(dialog, [&](CFilePropertiesDialog& d) {
        QTest::mouseClick(Button(d), Qt::LeftButton);
        Type(Edit(d, 1180), "Typed title");
        QTest::mouseClick(Button(d), Qt::LeftButton);
        EXPECT_TRUE(d.GetWidget()->isVisible());
        EXPECT_EQ(Edit(d, 1180)->text(), "Typed title");
        EXPECT_FALSE(Edit(d, 1180)->isReadOnly());
        EXPECT_STREQ(Info().title, before.title);
        QTest::mouseClick(Button(d), Qt::LeftButton);
    }), IDOK);
    EXPECT_EQ(titlesWritten, (std::vector<std::string>{"Typed title", "Typed title"}));
    EXPECT_STREQ(Info().title, "Typed title");

    // Cancelled after a failure, the package holds what the file holds.
    fail = true;
    CFilePropertiesDialog again(&package_, FILETYPE_HDP);
    again.SetFileWriter([&] { return !fail; });
    EXPECT_EQ(Run(again, [&](CFilePropertiesDialog& d) {
        QTest::mouseClick(Button(d), Qt::LeftButton);
        Type(Edit(d, 1180), "Lost title");
        QTest::mouseClick(Button(d), Qt::LeftButton);
    }), IDCANCEL);
    EXPECT_STREQ(Info().title, "Typed title");
}

// Alt and a letter reach the one control that shows it: once unlocked,
// Alt+O is OK, and the fields' labels take other keys.
TEST_F(FileProperties, AltOPressesOkOnceUnlocked) {
    ReadCopy("Male.hdx");
    CFilePropertiesDialog dialog(&package_, FILETYPE_HDP);
    EXPECT_EQ(Run(dialog, [&](CFilePropertiesDialog& d) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.GetWidget()));  // keys reach the active window
        QTest::mouseClick(Button(d), Qt::LeftButton);
        Type(Edit(d, 1179), "Keyed company");
        QTest::keyClick(Edit(d, 1179), Qt::Key_O, Qt::AltModifier);
        // The button is pressed as a click shows, a moment after the key.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.GetWidget() || !d.GetWidget()->isVisible(); }, 20000))
            << "the dialog stayed open; the focus is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }), IDOK);
    EXPECT_STREQ(Info().company, "Keyed company");
}

// Locked fields are drawn as read-only fields, on the dialog's colour;
// unlocked they are drawn as fields that take typing.
TEST_F(FileProperties, LockedFieldsLookReadOnlyUntilUnlocked) {
    ReadCopy("Male.hdx");
    CFilePropertiesDialog dialog(&package_, FILETYPE_HDP);
    Run(dialog, [&](CFilePropertiesDialog& d) {
        const QPalette palette = d.GetWidget()->palette();
        ASSERT_NE(palette.color(QPalette::Window), palette.color(QPalette::Base));
        // A pixel inside each field, right of any text it holds.
        auto inside = [&](int id) {
            QWidget* field = Item(d, id);
            const QImage picture = d.GetWidget()->grab().toImage();
            const QPoint at = field->mapTo(d.GetWidget(), QPoint(field->width() - 6, field->height() / 2));
            return picture.pixelColor(at * picture.devicePixelRatio());
        };
        for (int id = 1178; id <= 1182; ++id) EXPECT_EQ(inside(id), palette.color(QPalette::Window)) << id;
        QTest::mouseClick(Button(d), Qt::LeftButton);
        for (int id = 1178; id <= 1182; ++id) EXPECT_EQ(inside(id), palette.color(QPalette::Base)) << id;
    });
}

// Another file opened in the package while the dialog is open (by a message
// run meanwhile) gets none of the fields typed for the first.
TEST_F(FileProperties, AnotherFileOpenedMeanwhileGetsNothing) {
    ReadCopy("First.hdx");
    const fs::path second = dir_ / "Second.hdx";
    fs::copy_file(fs::path(PV_STAGE_DIR) / "Default/Male.hdx", second);
    int writes = 0;
    CFilePropertiesDialog dialog(&package_, FILETYPE_HDP);
    dialog.SetFileWriter([&] { return ++writes, true; });
    EXPECT_EQ(Run(dialog, [&](CFilePropertiesDialog& d) {
        QTest::mouseClick(Button(d), Qt::LeftButton);
        Type(Edit(d, 1180), "For the first");
        ASSERT_EQ(package_.ReadPack(second.c_str(), 1), 1);
        QTest::mouseClick(Button(d), Qt::LeftButton);
    }), IDCANCEL);
    EXPECT_EQ(writes, 0);
    EXPECT_STRNE(Info().title, "For the first");
}

}  // namespace
