/*
 * Exercises the theme layer of the interface with QtTest: accent lookup, how theme tokens are
 * filled into the main and profile-dialog style sheets, the interface font, drawn glyphs and their
 * pen widths, window icon and brand logo loading with their fallbacks, and the expandable details
 * widget. A few file-level helpers turn pixmaps into ARGB32 images, count non-transparent pixels
 * and encode PNG bytes. With these, rendered output can be compared pixel by pixel or written into
 * a temporary tree for the loaders. The token table pairs each theme field with a setter and the
 * text it must produce. A data-driven test replays that table against both sheets.
 */
#include "fixtures/temp_tree.h"
#include "ui/theme/brand_logo.h"
#include "ui/theme/glyphs.h"
#include "ui/theme/theme.h"
#include "ui/widgets/expandable_details.h"
#include "ui/widgets/tiny_metric_card.h"

#include <QBuffer>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace norvale;

namespace {

// Each glyph in this list is checked for size, coverage and clear corners, and each must draw a
// picture different from every other name in the list.
const QStringList GLYPHS = {u"home"_s,    u"check"_s,    u"manifest"_s, u"verify"_s, u"compare"_s,
                            u"profile"_s, u"settings"_s, u"help"_s,     u"folder"_s, u"warning"_s,
                            u"error"_s,   u"info"_s,     u"status"_s};

// Converting to ARGB32 gives every rendered pixmap one pixel format, so qAlpha reads and image
// equality compare like with like whatever format the pixmap was drawn in.
QImage image_of(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts pixels with any alpha above zero, so antialiased edges count too; a fully transparent
// image gives 0.
int opaque_pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

// Encodes the image as PNG in memory, giving bytes that TempTree::write_file can store as a real
// image file for the icon and logo loaders to read.
QByteArray png_bytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A theme change for each token that a sheet takes from the theme.
struct TokenChange {
    // Row name for the data-driven test, also matched against the profile dialog's token list.
    const char* name;
    // Sets one field of a default TolvernTheme to a value that the default theme's sheets do not
    // contain.
    std::function<void(TolvernTheme&)> apply;
    // Text that must appear in a sheet built from the changed theme: the colour itself, the size
    // as a CSS declaration, or the family in double quotes.
    QString expected;
};

// Built once on first call and then reused, so the index stored by the data function names the
// same entry when the test function looks it up.
const QList<TokenChange>& token_changes() {
    static const QList<TokenChange> changes = {
        {"app_background", [](TolvernTheme& t) { t.app_background = u"#a00001"_s; }, u"#a00001"_s},
        {"sidebar_background", [](TolvernTheme& t) { t.sidebar_background = u"#a00002"_s; }, u"#a00002"_s},
        {"panel_background", [](TolvernTheme& t) { t.panel_background = u"#a00003"_s; }, u"#a00003"_s},
        {"subtle_border", [](TolvernTheme& t) { t.subtle_border = u"#a00004"_s; }, u"#a00004"_s},
        {"primary_blue", [](TolvernTheme& t) { t.primary_blue = u"#a00005"_s; }, u"#a00005"_s},
        {"verify_teal", [](TolvernTheme& t) { t.verify_teal = u"#a00006"_s; }, u"#a00006"_s},
        {"compare_purple", [](TolvernTheme& t) { t.compare_purple = u"#a00007"_s; }, u"#a00007"_s},
        {"profile_cyan", [](TolvernTheme& t) { t.profile_cyan = u"#a00008"_s; }, u"#a00008"_s},
        {"secondary_text", [](TolvernTheme& t) { t.secondary_text = u"#a00009"_s; }, u"#a00009"_s},
        {"primary_text", [](TolvernTheme& t) { t.primary_text = u"#a0000a"_s; }, u"#a0000a"_s},
        {"body_size", [](TolvernTheme& t) { t.body_size = 17; }, u"font-size: 17px"_s},
        {"font_family", [](TolvernTheme& t) { t.font_family = u"Test Face"_s; }, u"\"Test Face\""_s},
        {"font_family_fallback", [](TolvernTheme& t) { t.font_family_fallback = u"Other Face"_s; },
         u"\"Other Face\""_s},
    };
    return changes;
}

} // namespace

class TestTheme final : public QObject {
    Q_OBJECT

private slots:
    // Names are matched exactly: "Blue" with a capital, an unknown name and a null string all get
    // the same fixed colour rather than any theme accent.
    void accent_lookup_data() {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QString>("color");
        QTest::newRow("blue") << u"blue"_s << THEME.primary_blue;
        QTest::newRow("teal") << u"teal"_s << THEME.verify_teal;
        QTest::newRow("purple") << u"purple"_s << THEME.compare_purple;
        QTest::newRow("cyan") << u"cyan"_s << THEME.profile_cyan;
        QTest::newRow("other case") << u"Blue"_s << u"#2f9bff"_s;
        QTest::newRow("unknown") << u"green"_s << u"#2f9bff"_s;
        QTest::newRow("empty") << QString() << u"#2f9bff"_s;
    }
    void accent_lookup() {
        QFETCH(QString, accent);
        QFETCH(QString, color);
        QCOMPARE(accent_color(accent), color);
    }

    // Every token reaches the main sheet except primary_text, and only the seven names in
    // profile_tokens reach the profile dialog sheet; primary_blue, for example, gives in_main true
    // and in_profile_dialog false.
    void token_changes_reach_the_sheets_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("in_main");
        QTest::addColumn<bool>("in_profile_dialog");
        const QList<QByteArray> profile_tokens = {"app_background",      "secondary_text", "primary_text",
                                                  "profile_cyan",        "body_size",      "font_family",
                                                  "font_family_fallback"};
        for (int i = 0; i < token_changes().size(); ++i) {
            const QByteArray name = token_changes()[i].name;
            QTest::newRow(name.constData()) << i << (name != "primary_text") << profile_tokens.contains(name);
        }
    }
    void token_changes_reach_the_sheets() {
        QFETCH(int, index);
        QFETCH(bool, in_main);
        QFETCH(bool, in_profile_dialog);
        TolvernTheme theme;
        // Only this one field differs from the default theme, so a match in a sheet can come only
        // from this token.
        token_changes()[index].apply(theme);
        const QString expected = token_changes()[index].expected;
        QCOMPARE(main_style_sheet(theme).contains(expected), in_main);
        QCOMPARE(profile_dialog_stylesheet(theme).contains(expected), in_profile_dialog);
        // Guards against a false pass: the unchanged theme's main sheet must not already contain
        // the expected text.
        QVERIFY(!main_style_sheet(THEME).contains(expected));
    }

    void themed_sheet_fills_the_named_tokens() {
        TolvernTheme theme;
        theme.error_text = u"#b00001"_s;
        theme.row_fail_background = u"#b00002"_s;
        theme.body_size = 19;
        // Placeholders are written @name@ and each is replaced by the theme field of that name;
        // body_size 19 becomes "19", so "@body_size@px" reads "19px".
        QCOMPARE(themed_sheet(u"a { color: @error_text@; background: @row_fail_background@; "
                              u"font-size: @body_size@px; }"_s,
                              theme),
                 u"a { color: #b00001; background: #b00002; font-size: 19px; }"_s);
    }

    void sheets_are_complete_and_parse() {
        for (const QString& sheet : {main_style_sheet(), profile_dialog_stylesheet()}) {
            // An @ left in a sheet means a placeholder had no matching token; balanced braces are
            // a cheap check that no rule was cut off.
            QVERIFY2(!sheet.contains(u'@'), "a token placeholder was left unfilled");
            QCOMPARE(sheet.count(u'{'), sheet.count(u'}'));
        }
        // From here on, any Qt warning about a style sheet it could not parse fails the test, so
        // the widgets below are shown with both sheets applied to bring such warnings out.
        QTest::failOnWarning(QRegularExpression(u"[Cc]ould not parse"_s));
        QWidget window;
        window.setStyleSheet(main_style_sheet());
        auto* layout = new QVBoxLayout(&window);
        auto* label = new QLabel(u"Norvale"_s);
        layout->addWidget(label);
        layout->addWidget(new QPushButton(u"Run Check"_s));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QDialog dialog;
        dialog.setStyleSheet(profile_dialog_stylesheet());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // Where the Windows families are missing an installed stand-in is used, never an arbitrary default.
        const QStringList installed = QFontDatabase::families();
        QString first_available;
        // The first family in this list that the font database reports as installed must be the
        // one the label and interface_font resolve to; if none is installed the family goes
        // unchecked, but the pixel size is still compared.
        for (const QString& family : {THEME.font_family, THEME.font_family_fallback, u"Inter"_s,
                                      u"Noto Sans"_s, u"Cantarell"_s, u"DejaVu Sans"_s}) {
            if (installed.contains(family)) {
                first_available = family;
                break;
            }
        }
        if (!first_available.isEmpty()) {
            QCOMPARE(QFontInfo(label->font()).family(), first_available);
            QCOMPARE(QFontInfo(interface_font()).family(), first_available);
        }
        QCOMPARE(interface_font().pixelSize(), THEME.body_size);
        QCOMPARE(label->font().pixelSize(), THEME.body_size);
    }

    void state_properties_repaint_through_the_sheet() {
        QWidget window;
        window.setStyleSheet(main_style_sheet());
        window.setObjectName(u"rootSurface"_s);
        auto* layout = new QVBoxLayout(&window);
        auto* card = build_tiny_metric_card(u"Added"_s, u"4"_s, u"neutral"_s);
        card->setMinimumSize(160, 80);
        layout->addWidget(card);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Grabs the card as rendered and samples one pixel 8 pixels in from its right edge at half
        // its height, inside the card's fill.
        const auto fill = [card] {
            return card->grab().toImage().pixelColor(card->width() - 8, card->height() / 2);
        };
        QCOMPARE(fill(), QColor(u"#112941"_s));
        // Changing the tone must restyle the card at once: the grab after set_tone shows the new
        // fill without the test applying the sheet again.
        card->set_tone(u"removed"_s);
        QCOMPARE(card->tone(), u"removed"_s);
        QCOMPARE(fill(), QColor(u"#3c2027"_s));
        // An empty tone is stored as "neutral", and the fill returns to the first colour.
        card->set_tone(QString());
        QCOMPARE(card->tone(), u"neutral"_s);
        QCOMPARE(fill(), QColor(u"#112941"_s));
    }

    void apply_main_theme_sets_minimum_and_action_heights() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* action = new QPushButton(u"Start Check"_s);
        action->setObjectName(u"homeWorkflowAction"_s);
        layout->addWidget(action);
        // apply_main_theme sets the window's minimum size and its sheet, and fixes the button
        // found by the object name homeWorkflowAction at 34 pixels, minimum and maximum alike.
        apply_main_theme(&window);
        QCOMPARE(window.minimumSize(), QSize(800, 520));
        QCOMPARE(window.styleSheet(), main_style_sheet());
        QCOMPARE(action->minimumHeight(), 34);
        QCOMPARE(action->maximumHeight(), 34);
    }

    void glyphs_draw_distinct_line_art() {
        const QColor color(u"#11B5D4"_s);
        QList<QImage> images;
        for (const QString& name : GLYPHS) {
            const QPixmap pixmap = make_glyph_pixmap(name, color, 32);
            QCOMPARE(pixmap.size(), QSize(32, 32));
            const QImage image = image_of(pixmap);
            QVERIFY2(opaque_pixels(image) > 20, qPrintable(name));
            // Transparent around the drawing: the corners stay empty.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(31, 31)), 0);
            for (const QImage& other : images) {
                QVERIFY2(image != other, qPrintable(name));
            }
            images << image;
        }
        // "profiles" draws exactly the same image as "profile".
        QCOMPARE(image_of(make_glyph_pixmap(u"profile"_s, color, 32)),
                 image_of(make_glyph_pixmap(u"profiles"_s, color, 32)));
        QVERIFY(!make_glyph_icon(u"verify"_s, color, 16).isNull());
    }

    void glyph_colour_and_fallback() {
        const QColor color(u"#2ad18a"_s);
        const QImage image = image_of(make_glyph_pixmap(u"error"_s, color, 48));
        int solid = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 255) {
                    // Only fully opaque pixels are checked, since antialiased edges blend with
                    // transparency; each of them must carry exactly the requested colour.
                    QCOMPARE(QColor(pixel).name(), color.name());
                    ++solid;
                }
            }
        }
        QVERIFY(solid > 0);
        const QImage status = image_of(make_glyph_pixmap(u"status"_s, color, 20));
        // An unknown name and a null name both fall back to the status glyph at the same size,
        // while a size of 0 gives a null pixmap.
        QCOMPARE(image_of(make_glyph_pixmap(u"no-such-glyph"_s, color, 20)), status);
        QCOMPARE(image_of(make_glyph_pixmap(QString(), color, 20)), status);
        QVERIFY(make_glyph_pixmap(u"home"_s, color, 0).isNull());
    }

    // 16 gives 1.6 and 48 gives 4.8, a tenth of the size, while 12 and 15 both give 1.5.
    void glyph_pen_width_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("width");
        QTest::newRow("12") << 12 << 1.5;
        QTest::newRow("15") << 15 << 1.5;
        QTest::newRow("16") << 16 << 1.6;
        QTest::newRow("48") << 48 << 4.8;
    }
    void glyph_pen_width() {
        QFETCH(int, size);
        QFETCH(qreal, width);
        QCOMPARE(norvale::glyph_pen_width(size), width);
    }

    void window_icon_falls_back_to_the_check_glyph() {
        test::TempTree tree;
        const QString broken = tree.write_file(u"selvane.ico"_s, "not an icon");
        const QString missing = tree.path(u"missing.png"_s);
        // Neither candidate is usable, one unreadable and one absent, so the icon must match the
        // check glyph drawn in that colour at 48 pixels, pixel for pixel.
        const QIcon icon = window_icon_from({broken, missing});
        QVERIFY(!icon.isNull());
        QCOMPARE(image_of(icon.pixmap(48, 48)),
                 image_of(make_glyph_pixmap(u"check"_s, QColor(u"#29c7ff"_s), 48)));

        QImage red(64, 64, QImage::Format_ARGB32);
        red.fill(QColor(u"#ff0000"_s));
        const QString good = tree.write_file(u"selvane_logo.png"_s, png_bytes(red));
        // Candidates are tried in order: the broken one is passed over and the valid red PNG after
        // it supplies the icon.
        const QIcon loaded = window_icon_from({broken, good});
        QCOMPARE(loaded.pixmap(32, 32).toImage().pixelColor(16, 16), QColor(u"#ff0000"_s));
    }

    void logo_keeps_its_aspect_and_falls_back() {
        test::TempTree tree;
        QImage wide(200, 100, QImage::Format_ARGB32);
        wide.fill(QColor(u"#00ff00"_s));
        const QString path = tree.write_file(u"selvane_logo.png"_s, png_bytes(wide));
        // A 200 by 100 image fitted to 40 keeps its 2:1 ratio and comes out 40 by 20
        // device-independent pixels.
        QCOMPARE(brand_logo_pixmap_from(path, QIcon(), 40).deviceIndependentSize().toSize(), QSize(40, 20));

        const QIcon glyph = make_glyph_icon(u"check"_s, QColor(u"#29c7ff"_s), 48);
        // With the file absent, the given icon is drawn into a 40 by 40 square instead.
        const QPixmap from_icon = brand_logo_pixmap_from(tree.path(u"absent.png"_s), glyph, 40);
        QCOMPARE(from_icon.deviceIndependentSize().toSize(), QSize(40, 40));
        QVERIFY(opaque_pixels(image_of(from_icon)) > 0);

        // An unreadable file and a null icon still give a 40 by 40 pixmap, one with no visible
        // pixel.
        const QPixmap empty = brand_logo_pixmap_from(tree.write_file(u"bad.png"_s, "garbage"), QIcon(), 40);
        QCOMPARE(empty.size(), QSize(40, 40));
        QCOMPARE(opaque_pixels(image_of(empty)), 0);
    }

    void shipped_artwork_loads() {
        const QPixmap logo = brand_logo_pixmap(40);
        QCOMPARE(logo.deviceIndependentSize().toSize(), QSize(40, 40));
        // The shipped logo fills its square; the drawn fallback glyph leaves the corners clear.
        QVERIFY(opaque_pixels(image_of(logo)) > 40 * 40 / 2);
        // The window icon must offer at least one size.
        QVERIFY(!window_icon().availableSizes().isEmpty());
    }

    void expandable_details_toggle_the_body() {
        auto* first = new QLabel(u"Scanned 12 files"_s);
        // The label passed in becomes a child of the body, and widgets added later through
        // body_layout join it.
        ExpandableDetails details(u"Coverage details"_s, {first});
        QCOMPARE(details.toggle()->objectName(), u"compactDisclosure"_s);
        QCOMPARE(details.toggle()->accessibleName(), u"Coverage details"_s);
        QVERIFY(details.toggle()->isCheckable());
        QCOMPARE(first->parentWidget(), details.body());
        details.body_layout()->addWidget(new QLabel(u"Added later"_s));
        QCOMPARE(details.body_layout()->count(), 2);
        details.show();
        QVERIFY(QTest::qWaitForWindowExposed(&details));
        // The body starts collapsed, and each click on the checkable toggle shows or hides it.
        QVERIFY(!details.body()->isVisible());
        QTest::mouseClick(details.toggle(), Qt::LeftButton);
        QVERIFY(details.body()->isVisible());
        QTest::mouseClick(details.toggle(), Qt::LeftButton);
        QVERIFY(!details.body()->isVisible());
    }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
