// Every dialog template of the staged resource library, built and shown in
// the fonts this machine has: each control lies inside the window and shows
// its text whole.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>

#include "AfxResources.h"
#include "Dialog.h"
#include "DialogLayoutCheck.h"
#include "QtTestApp.h"
#include "ResourceLibrary.h"

namespace {

TEST(PvrtDialogs, EveryTemplateShowsAllOfItsControlsWhole) {
    TestApp();
    auto library = ResourceLibrary::Load("pvrt.dll");
    ASSERT_TRUE(library);
    AfxSetResourceHandle(library.get());
    const std::vector<uint32_t> ids = library->Ids(ResourceKind::Dialog);
    ASSERT_GE(ids.size(), 20u);
    for (uint32_t id : ids) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        CDialog dialog(id);
        ASSERT_TRUE(dialog.Create(id));
        QDialog* window = dialog.GetDialogWidget();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        for (const std::string& fault : dialog_layout::Faults(window)) ADD_FAILURE() << fault;
    }
    AfxSetResourceHandle(nullptr);
}

}  // namespace
