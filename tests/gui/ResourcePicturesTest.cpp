/*
 * Loads the program's icons and button bitmaps and checks that each one really shows a picture. It
 * also checks that a bitmap button picks the right face for its state. IsDrawn is the shared test
 * for "not blank", applied at several sizes and to grabbed button renderings. Names that do not
 * exist, or that look like paths, must give null images.
 */
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/Icons.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Each name stands for four bitmaps, given by the suffixes U, D, F and X.
const char* const kButtons[] = {"SAVE", "COUPER", "COPIER", "COLLER", "DUPLIQ", "UNDO", "PRINT", "AIDE", "PIN", "MUSIK"};

// Pictures that are drawn, not blank: some pixels opaque, not all of one colour.
bool IsDrawn(const QImage& image)
{
    if (image.isNull())
        return false;
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb p = img.pixel(x, y);
            if (qAlpha(p) > 128)
                ++opaque;
            colours.insert(p);
        }
    // For a 16 x 16 image this needs more than 32 opaque pixels, plus at least five distinct
    // colours, so a one-colour fill fails.
    return opaque > img.width() * img.height() / 8 && colours.size() > 4;
}

TEST(ResourcePictures, EveryIconLoads)
{
    for (int id : {128, 154, 158, 159, 168, 195, 196, 198, 208, 283}) {
        QIcon icon = SabloIcon(id);
        ASSERT_FALSE(icon.isNull()) << id;
        for (int side : {16, 32})
            EXPECT_TRUE(IsDrawn(icon.pixmap(side, side).toImage())) << id << " at " << side;
    }
    // Id 129 is not an icon, so it gives a null icon rather than a fallback picture.
    EXPECT_TRUE(SabloIcon(129).isNull());
    // The animation frames must differ from their neighbours to be seen moving.
    int cycle[] = {159, 158, 283, 196, 128, 195};
    // The index (i + 1) % 6 wraps around, so the last frame, 195, is also compared with the first,
    // 159.
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(SabloIcon(cycle[i]).pixmap(32, 32).toImage(), SabloIcon(cycle[(i + 1) % 6]).pixmap(32, 32).toImage())
            << cycle[i];
    EXPECT_NE(SabloIcon(195).pixmap(32, 32).toImage(), SabloIcon(168).pixmap(32, 32).toImage());
}

TEST(ResourcePictures, EveryButtonBitmapLoads)
{
    for (const char* name : kButtons) {
        for (const char* state : {"U", "D", "F", "X"}) {
            QString full = QString(name) + state;
            QPixmap pixmap = SabloBitmap(full);
            // AIDEX is the only button bitmap with no disabled face, so it alone is expected to be
            // null.
            if (full == "AIDEX") {
                EXPECT_TRUE(pixmap.isNull());
                continue;
            }
            ASSERT_FALSE(pixmap.isNull()) << full.toStdString();
            // Every face is 20 x 18 in device-independent pixels, whatever the screen scale.
            EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(20, 18)) << full.toStdString();
            EXPECT_TRUE(IsDrawn(pixmap.toImage())) << full.toStdString();
        }
        EXPECT_NE(SabloBitmap(QString(name) + "U").toImage(), SabloBitmap(QString(name) + "D").toImage()) << name;
    }
    // The name-day window's picture has an up face only.
    EXPECT_TRUE(IsDrawn(SabloBitmap("ICONFETEU").toImage()));
    EXPECT_TRUE(SabloBitmap("ICONFETED").isNull());
    EXPECT_TRUE(SabloBitmap("NOPEU").isNull());
    // A name containing a path does not reach an icon file.
    EXPECT_TRUE(SabloBitmap("../icons/128").isNull());
}

TEST(ResourcePictures, BitmapButtonFaces)
{
    for (const char* name : kButtons) {
        // The names are lowercased here and written "Pin" below, and the bitmaps are still found.
        BitmapButton button(QString(name).toLower());
        EXPECT_TRUE(button.hasBitmaps()) << name;
    }
    BitmapButton pin("Pin");
    EXPECT_EQ(pin.face(), BitmapButton::Face::Up);
    pin.setCheckable(true);
    pin.setChecked(true);
    EXPECT_EQ(pin.face(), BitmapButton::Face::Down);
    pin.setEnabled(false);
    // When the button is disabled, the disabled face wins over the checked one.
    EXPECT_EQ(pin.face(), BitmapButton::Face::Disabled);

    BitmapButton other("Autre");
    EXPECT_FALSE(other.hasBitmaps());
    // Loading succeeds with the disabled bitmap missing, and the button then greys its enabled
    // face when disabled.
    EXPECT_TRUE(other.loadBitmaps("aide")) << "the disabled bitmap is optional";
    other.resize(21, 20);
    QImage enabled = other.grab().toImage();
    other.setEnabled(false);
    QImage disabled = other.grab().toImage();
    EXPECT_TRUE(IsDrawn(disabled));
    EXPECT_NE(enabled, disabled) << "drawn greyed without its own disabled bitmap";
}

}   // namespace
