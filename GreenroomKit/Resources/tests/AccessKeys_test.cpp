// The keys of the staged resource library: within one window no two controls
// share an access key, nor two items of one menu, so that Alt and a letter
// always reach the one control or item it shows; and a menu item names the
// accelerator of its command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QPushButton>
#include <QTimer>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AfxResources.h"
#include "KeyCodes.h"
#include "PropertySheet.h"
#include "QtTestApp.h"
#include "ResourceIds.h"
#include "ResourceLibrary.h"

namespace {

// The key of a text: the character after its first single '&', in lower
// case ("&&" shows an ampersand and is no key).
std::optional<QChar> AccessKey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return std::nullopt;
}

// What shows a key in one window, with the text it came from.
struct Keyed {
    QString text;
    std::string where;
};

// Every key given twice among `texts`, as "k: first, second".
std::vector<std::string> Clashes(const std::vector<Keyed>& texts) {
    std::map<QChar, const Keyed*> seen;
    std::vector<std::string> clashes;
    for (const Keyed& keyed : texts) {
        const std::optional<QChar> key = AccessKey(keyed.text);
        if (!key) continue;
        auto [at, fresh] = seen.emplace(*key, &keyed);
        if (!fresh) {
            clashes.push_back(QString(*key).toStdString() + ": \"" + at->second->text.toStdString() + "\" (" +
                              at->second->where + ") and \"" + keyed.text.toStdString() + "\" (" + keyed.where +
                              ")");
        }
    }
    return clashes;
}

class AccessKeys : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        library_ = ResourceLibrary::Load("pvrt.dll");
        ASSERT_TRUE(library_);
        AfxSetResourceHandle(library_.get());
    }
    void TearDown() override { AfxSetResourceHandle(nullptr); }

    std::vector<Keyed> DialogTexts(uint32_t id) const {
        std::vector<Keyed> texts;
        const std::optional<DialogTemplate> dialog = library_->LoadDialog(id);
        if (!dialog) return texts;
        for (const DialogItemTemplate& item : dialog->items) {
            texts.push_back({QString::fromStdString(item.text),
                             "dialog " + std::to_string(id) + ", control " + std::to_string(item.id)});
        }
        return texts;
    }

    std::unique_ptr<ResourceLibrary> library_;
};

// The buttons of a property sheet as this platform labels them.
std::vector<Keyed> SheetButtonTexts() {
    std::vector<Keyed> texts;
    CPropertySheet sheet(QStringLiteral("Sheet"));
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window) return;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            texts.push_back({button->text(), "the property sheet's buttons"});
        qobject_cast<QDialog*>(window)->reject();
    });
    sheet.DoModal();
    return texts;
}

TEST_F(AccessKeys, NoTwoControlsOfOneWindowShareAKey) {
    // Pages show inside another window and share its keys; some controls
    // take a text of the string table while the window is open.
    const std::vector<Keyed> sheet = SheetButtonTexts();
    ASSERT_FALSE(sheet.empty());
    const std::map<uint32_t, std::vector<Keyed>> shared = {
        {IDD_OPTION_PROJECT, sheet},
        {IDD_OPTION_DBVIEW, sheet},
        {IDD_OPTION_RECORD, sheet},
        {IDD_QUERY_FILE, DialogTexts(IDD_QUERY)},
        {IDD_QUERY_CONTENT, DialogTexts(IDD_QUERY)},
        {IDD_FILE_PROPERTIES, {{AfxLoadString(59464), "string 59464, button 3 once unlocked"}}},
    };
    const std::vector<uint32_t> ids = library_->Ids(ResourceKind::Dialog);
    ASSERT_GE(ids.size(), 20u);
    for (uint32_t id : ids) {
        std::vector<Keyed> texts = DialogTexts(id);
        if (auto more = shared.find(id); more != shared.end())
            texts.insert(texts.end(), more->second.begin(), more->second.end());
        for (const std::string& clash : Clashes(texts)) ADD_FAILURE() << clash;
    }
}

// The items of one menu level, each level of the menu and its sub-menus.
void CheckMenuLevel(const std::vector<MenuItemTemplate>& items, const std::string& where) {
    std::vector<Keyed> texts;
    for (const MenuItemTemplate& item : items) {
        if (item.kind == MenuItemTemplate::Separator) continue;
        // The accelerator's name after the tab is no part of the key.
        const QString text = QString::fromStdString(item.text).section('\t', 0, 0);
        texts.push_back({text, where});
        if (item.kind == MenuItemTemplate::Popup) CheckMenuLevel(item.children, where + " > " + item.text);
    }
    for (const std::string& clash : Clashes(texts)) ADD_FAILURE() << clash;
}

TEST_F(AccessKeys, NoTwoItemsOfOneMenuShareAKey) {
    const std::vector<uint32_t> ids = library_->Ids(ResourceKind::Menu);
    ASSERT_GE(ids.size(), 3u);
    for (uint32_t id : ids) {
        const auto menu = library_->LoadMenu(id);
        ASSERT_TRUE(menu) << "menu " << id;
        CheckMenuLevel(*menu, "menu " + std::to_string(id));
    }
}

// The menu items of a command, at any depth.
void FindItems(const std::vector<MenuItemTemplate>& items, uint32_t command, std::vector<QString>* texts) {
    for (const MenuItemTemplate& item : items) {
        if (item.kind == MenuItemTemplate::Popup) FindItems(item.children, command, texts);
        else if (item.kind == MenuItemTemplate::Command && item.id == command)
            texts->push_back(QString::fromStdString(item.text));
    }
}

// The accelerator a menu item names after its tab ("Ctrl+Q", "Del").
AcceleratorTemplate NamedAccelerator(const QString& text) {
    AcceleratorTemplate named;
    const QKeySequence sequence(text.section('\t', 1), QKeySequence::PortableText);
    if (sequence.isEmpty()) return named;
    const QKeyCombination combination = sequence[0];
    named.key = VirtualKeyOf(combination.key());
    named.flags = FVIRTKEY;
    if (combination.keyboardModifiers() & Qt::ControlModifier) named.flags |= FCONTROL;
    if (combination.keyboardModifiers() & Qt::ShiftModifier) named.flags |= FSHIFT;
    if (combination.keyboardModifiers() & Qt::AltModifier) named.flags |= FALT;
    return named;
}

TEST_F(AccessKeys, EveryItemOfAnAcceleratedCommandNamesItsKey) {
    const auto menu = library_->LoadMenu(IDR_MAINFRAME);
    const auto accelerators = library_->LoadAccelerators(IDR_MAINFRAME);
    ASSERT_TRUE(menu && accelerators);
    ASSERT_GE(accelerators->size(), 6u);
    for (const AcceleratorTemplate& accelerator : *accelerators) {
        std::vector<QString> texts;
        FindItems(*menu, accelerator.command, &texts);
        for (const QString& text : texts) {
            const AcceleratorTemplate named = NamedAccelerator(text);
            const uint16_t flags = accelerator.flags & (FVIRTKEY | FCONTROL | FSHIFT | FALT);
            EXPECT_TRUE(named.key == accelerator.key && named.flags == flags)
                << "command " << accelerator.command << ": the item \"" << text.toStdString()
                << "\" does not name key " << accelerator.key << " with flags " << accelerator.flags;
        }
    }
}

TEST(AccessKeyOfAText, IsTheLetterAfterTheFirstSingleAmpersand) {
    EXPECT_EQ(AccessKey("C&ompany:"), QChar('o'));
    EXPECT_EQ(AccessKey("&OK"), QChar('o'));
    EXPECT_EQ(AccessKey("Salt && &Pepper"), QChar('p'));
    EXPECT_EQ(AccessKey("No key"), std::nullopt);
    EXPECT_EQ(AccessKey("Trailing &"), std::nullopt);
}

}  // namespace
