/*
 * Checks the block that lets a user choose a delimiter, and the static function that splits a line
 * by it. The widget tests build a dialog with one such block, work its inner combo box, line edit
 * and check box, and look at the delimiter, the change signal or the stored settings that result.
 * The split tests need no widget: they pass type, pattern, case rule and handling of empty parts
 * directly, first against tokens worked out by hand and then against QRegExp. A delimiter travels
 * as pattern text, so a tab is a backslash followed by a t.
 */
#include "testdialog.h"

#include "selectdelimiterbuildingblockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegExp>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Joins the dialog's identifier, an underscore, the block's identifier and the block's own group
// name. It must agree with the literals used in addDelimiter and in the dialogs below, or the
// settings tests would look in an empty group.
const QString group = QStringLiteral("tstDialog_b/selectDelimiterBuildingBlockWidget");

// Adding the block to the layout makes it a child of the dialog, which then deletes it. The tests
// drop the returned pointer and find the block again with findChild.
SelectDelimiterBuildingBlockWidget *addDelimiter(TestDialog *dialog)
{
    auto *block = new SelectDelimiterBuildingBlockWidget(dialog, QStringLiteral("b"));
    dialog->addBlock(block);
    return block;
}
} // namespace

class TestDelimiter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSettings::setUpApplication();
    }
    void init()
    {
        TestSettings::clear();
    }

    // With no stored settings the block starts on entry 0, the custom delimiter, which is why its
    // text field and check box are enabled.
    void firstUse()
    {
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) { addDelimiter(d); });
        auto *block = dialog.findChild<SelectDelimiterBuildingBlockWidget *>();
        QComboBox *combo = block->pointerToInternalComboBox();
        QCOMPARE(combo->count(), 6);
        QCOMPARE(combo->itemText(0), QStringLiteral("Custum"));
        QCOMPARE(combo->itemText(5), QStringLiteral("Whitespace"));
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(block->pointerToInternalLineEdit()->isEnabled());
        QVERIFY(block->pointerToInternalCheckBox()->isEnabled());
        QVERIFY(!block->pointerToInternalCheckBox()->isChecked());
        QCOMPARE(block->pointerToInternalCheckBox()->text(), QStringLiteral("Case sensitive"));
    }

    void delimiterPerType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("name");
        // For type 0 the delimiter is whatever the line edit holds, which is nothing at first use.
        QTest::newRow("custom, empty") << 0 << QString() << QStringLiteral("custum");
        // The doubled backslash makes this two characters, a backslash and a t, and not a tab
        // character.
        QTest::newRow("tab") << 1 << QStringLiteral("\\t") << QStringLiteral("tab");
        QTest::newRow("space") << 2 << QStringLiteral(" ") << QStringLiteral("space");
        QTest::newRow("line feed") << 3 << QStringLiteral("\\n") << QStringLiteral("line feed");
        QTest::newRow("carriage return")
            << 4 << QStringLiteral("\\r") << QStringLiteral("carriage return");
        QTest::newRow("white space")
            << 5 << QStringLiteral("\\s+") << QStringLiteral("white space");
    }
    void delimiterPerType()
    {
        QFETCH(int, type);
        QFETCH(QString, delimiter);
        QFETCH(QString, name);
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) { addDelimiter(d); });
        auto *block = dialog.findChild<SelectDelimiterBuildingBlockWidget *>();
        block->pointerToInternalComboBox()->setCurrentIndex(type);
        QCOMPARE(block->delimiter(), delimiter);
        // The length confirms that pattern text is returned: 2 for tab, 3 for white space, 1 for a
        // plain space.
        QCOMPARE(block->delimiter().size(), delimiter.size());
        QCOMPARE(SelectDelimiterBuildingBlockWidget::delimiterTypeToString(
                     SelectDelimiterBuildingBlockWidget::DelimiterType(type)),
            name);
        // Text and case rule matter to the custom type alone, so every other type disables both
        // editors.
        QCOMPARE(block->pointerToInternalLineEdit()->isEnabled(), type == 0);
        QCOMPARE(block->pointerToInternalCheckBox()->isEnabled(), type == 0);
    }

    void customTextAsTyped()
    {
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) { addDelimiter(d); });
        auto *block = dialog.findChild<SelectDelimiterBuildingBlockWidget *>();
        // Blanks at both ends and characters that are special in a regular expression must come
        // back neither trimmed nor escaped.
        QTest::keyClicks(block->pointerToInternalLineEdit(), QStringLiteral(" ; .* "));
        QCOMPARE(block->delimiter(), QStringLiteral(" ; .* "));
    }

    void changeSignals()
    {
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) { addDelimiter(d); });
        auto *block = dialog.findChild<SelectDelimiterBuildingBlockWidget *>();
        QSignalSpy spy(block, &SelectDelimiterBuildingBlockWidget::delimiterChanged);
        block->pointerToInternalLineEdit()->setText(QStringLiteral(";"));
        // Text set from code is silent, while the typed comma below counts, as with the textEdited
        // signal of QLineEdit.
        QCOMPARE(spy.count(), 0);
        QTest::keyClicks(block->pointerToInternalLineEdit(), QStringLiteral(","));
        QCOMPARE(spy.count(), 1);
        // The spy's count is cumulative, so each step adds one. Unlike the line edit, the check
        // box and the combo box report changes made from code too.
        block->pointerToInternalCheckBox()->setChecked(true);
        QCOMPARE(spy.count(), 2);
        block->pointerToInternalComboBox()->setCurrentIndex(2);
        QCOMPARE(spy.count(), 3);
    }

    void savedAndRestored()
    {
        {
            TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) { addDelimiter(d); });
            auto *block = dialog.findChild<SelectDelimiterBuildingBlockWidget *>();
            block->pointerToInternalLineEdit()->setText(QStringLiteral("||"));
            block->pointerToInternalCheckBox()->setChecked(true);
            block->pointerToInternalComboBox()->setCurrentIndex(5);
            // Closing with Cancel must store the block's state just as OK would.
            dialog.finish(false);
        }
        // TestSettings::keys sorts its result, so the expected keys have to be listed
        // alphabetically.
        QCOMPARE(TestSettings::keys(group),
            QStringList({ QStringLiteral("checkBox/checked"),
                QStringLiteral("comboBox/currentIndex"), QStringLiteral("lineEdit/text") }));
        TestDialog again(QStringLiteral("tstDialog"), [&](TestDialog *d) { addDelimiter(d); });
        auto *block = again.findChild<SelectDelimiterBuildingBlockWidget *>();
        QCOMPARE(block->pointerToInternalComboBox()->currentIndex(), 5);
        // Text and check state are restored although type 5 keeps both editors disabled, so they
        // are not lost while a fixed delimiter is chosen.
        QCOMPARE(block->pointerToInternalLineEdit()->text(), QStringLiteral("||"));
        QVERIFY(block->pointerToInternalCheckBox()->isChecked());
        QVERIFY(!block->pointerToInternalLineEdit()->isEnabled());
    }

    void storedIndexOutOfRange()
    {
        // Valid entries run from 0 to 5. The value has to be stored before the dialog is built,
        // because the block reads its settings during construction.
        TestSettings::setValue(group, QStringLiteral("comboBox/currentIndex"), 9);
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) { addDelimiter(d); });
        auto *block = dialog.findChild<SelectDelimiterBuildingBlockWidget *>();
        // An index outside the list leaves the combo box without a current entry. That is not the
        // custom type either, so the delimiter is a null string and both editors are disabled.
        QCOMPARE(block->pointerToInternalComboBox()->currentIndex(), -1);
        QVERIFY(block->delimiter().isNull());
        QVERIFY(!block->pointerToInternalLineEdit()->isEnabled());
        QVERIFY(!block->pointerToInternalCheckBox()->isEnabled());
    }

    void split_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("keepEmpty");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("tokens");
        // Expected tokens worked out by hand from the rule.
        QTest::newRow("custom a, insensitive")
            << 0 << "a" << false << true << "xAyaz" << QStringList { "x", "y", "z" };
        // The capital A is no separator here, so the line splits once, at the lower-case a; the
        // row above splits at both.
        QTest::newRow("custom a, sensitive")
            << 0 << "a" << true << true << "xAyaz" << QStringList { "xAy", "z" };
        // Custom text is taken literally. As a regular expression, two bars would be alternatives
        // between empty patterns.
        QTest::newRow("custom ||, literal")
            << 0 << "||" << true << true << "a||b" << QStringList { "a", "b" };
        // As a pattern the dot would match every character; taken literally it splits at the two
        // dots.
        QTest::newRow("custom .") << 0 << "." << true << true << "1.5.x"
                                  << QStringList { "1", "5", "x" };
        // Three tabs give four tokens: the empty ones lie between the adjacent tabs and after the
        // last.
        QTest::newRow("tab, keep empty")
            << 1 << "\\t" << true << true << "a\t\tb\t" << QStringList { "a", "", "b", "" };
        QTest::newRow("tab, skip empty")
            << 1 << "\\t" << true << false << "a\t\tb\t" << QStringList { "a", "b" };
        // Each space separates on its own, so two in a row enclose an empty token, unlike a run of
        // white space in the next row.
        QTest::newRow("space") << 2 << " " << true << true << "a  b"
                               << QStringList { "a", "", "b" };
        // The leading space yields an empty first token, while the two spaces between a and b
        // count as one separator.
        QTest::newRow("white space")
            << 5 << "\\s+" << true << true << " a  b" << QStringList { "", "a", "b" };
        // Tab, space and newline together form one run. The two trailing spaces form another,
        // which leaves a single empty token at the end.
        QTest::newRow("white space, tab and trailing")
            << 5 << "\\s+" << true << true << "a\t \nb  " << QStringList { "a", "b", "" };
        QTest::newRow("white space, skip empty")
            << 5 << "\\s+" << true << false << " a  b " << QStringList { "a", "b" };
        QTest::newRow("line feed") << 3 << "\\n" << true << true << "a b" << QStringList { "a b" };
        QTest::newRow("carriage return")
            << 4 << "\\r" << true << true << "a b" << QStringList { "a b" };
        QTest::newRow("carriage return splits")
            << 4 << "\\r" << true << true << "a\rb" << QStringList { "a", "b" };
        // With empty parts kept, an empty line gives one empty token and not an empty list.
        QTest::newRow("empty line") << 1 << "\\t" << true << true << "" << QStringList { "" };
        // Type 1 normally means tab, but the pattern that is passed decides: this one splits at
        // commas and semicolons. A shortcut for tabs must therefore look at the pattern as well as
        // the type.
        QTest::newRow("another pattern")
            << 1 << "[,;]" << true << true << "a,b;c" << QStringList { "a", "b", "c" };
    }
    void split()
    {
        QFETCH(int, type);
        QFETCH(QString, delimiter);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, keepEmpty);
        QFETCH(QString, line);
        QFETCH(QStringList, tokens);
        QCOMPARE(SelectDelimiterBuildingBlockWidget::split(line, type, delimiter,
                     caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive, keepEmpty),
            tokens);
    }

    // The fast splits of the fixed delimiters give exactly what a QRegExp split gives.
    void fastSplitsMatchRegExp()
    {
        // Covers the inputs where a hand-written split easily differs from the expression: a null
        // string, separators alone, mixed and repeated line ends, and white space outside ASCII
        // such as the no-break space and the em space.
        const QStringList lines { QString(), QStringLiteral(" "), QStringLiteral("\t\t"),
            QStringLiteral("a"), QStringLiteral(" a\tb  c\r\nd\n"), QStringLiteral("\t a \t"),
            QString::fromUtf8("x\u00a0y\u2003z"), QStringLiteral("a\r\rb\n\nc"),
            QStringLiteral("  lead and trail  ") };
        const QStringList patterns { QStringLiteral("\\t"), QStringLiteral(" "),
            QStringLiteral("\\n"), QStringLiteral("\\r"), QStringLiteral("\\s+") };
        // Type 0 has no fixed pattern, so the types start at 1 and pattern i belongs to type i +
        // 1. Five types, two modes and nine lines make 90 comparisons.
        for (int type = 1; type <= 5; ++type) {
            const QRegExp expression(patterns.at(type - 1), Qt::CaseSensitive);
            for (bool keepEmpty : { true, false }) {
                for (const QString &line : lines) {
                    const QStringList expected = line.split(
                        expression, keepEmpty ? Qt::KeepEmptyParts : Qt::SkipEmptyParts);
                    // The case rule may differ from that of the reference expression, because
                    // these separators have no upper and lower case.
                    QCOMPARE(SelectDelimiterBuildingBlockWidget::split(
                                 line, type, patterns.at(type - 1), Qt::CaseInsensitive, keepEmpty),
                        expected);
                }
            }
        }
    }
};

QTEST_MAIN(TestDelimiter)
#include "tst_delimiter.moc"
