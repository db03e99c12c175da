/*
 * Drives a progress box through its real dialog and through a script that replaces it, checking
 * that Update returns false once the work is cancelled.
 */
#include "ProgressBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTest>

namespace {

// The real box, shown at once: Escape cancels the work, as its button does.
TEST(ProgressBox, EscapeInTheShownBoxCancels) {
    ProgressBox box("Working", 0);
    EXPECT_TRUE(box.Update(0.1));
    auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog counts in thousandths: 0.1 shows as 100.
    EXPECT_EQ(dialog->value(), 100);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(box.Update(0.2));
}

TEST(ProgressBox, GoesOnUntilCancelled) {
    ProgressBox box("Working", 0);
    for (double f = 0.0; f <= 1.0; f += 0.25) EXPECT_TRUE(box.Update(f));
}

TEST(ProgressBox, AScriptStandsForTheBox) {
    std::vector<double> seen;
    // The script is a global setting that holds a reference to seen, so it has to be cleared
    // before this test returns.
    SetProgressBoxScript([&seen](double f) {
        seen.push_back(f);
        return f < 0.5;
    });
    {
        ProgressBox box("Working", 0);
        EXPECT_TRUE(box.Update(0.25));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(box.Update(0.5));
    }
    SetProgressBoxScript({});
    EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5}));
}

}  // namespace
