#ifndef TESTDIALOG_H
#define TESTDIALOG_H

// A minimal command dialog for the tests: its blocks come from a builder function, and its record
// counts how often the dialog filled it.

#include "basedialog.h"
#include "pairofqstringlistandintlist.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <functional>

struct TestRecord
{
    int timesFilled = 0;
    QString setByCaller;
};

class TestDialog : public BaseDialog
{
public:
    using Builder = std::function<void(TestDialog *)>;

    TestDialog(const QString &identifierForSettings, Builder builder = Builder(),
        const QString &title = QStringLiteral("Test"))
        : BaseDialog(nullptr, title, identifierForSettings)
        , d_builder(std::move(builder))
    {
        d_parameters = new TestRecord;
        setupWidgets();
    }

    ~TestDialog() override
    {
        delete static_cast<TestRecord *>(d_parameters);
    }

    void initializeWidgets() override
    {
        if (d_builder)
            d_builder(this);
    }

    void initializeParameters() override
    {
        ++static_cast<TestRecord *>(d_parameters)->timesFilled;
    }

    void addBlock(QWidget *block)
    {
        d_gridLayout->addWidget(block, d_nextRow++, 0);
    }

    // Presses OK (accept true) or Cancel, as a user would.
    void finish(bool accept)
    {
        show();
        auto *buttonBox = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QTest::mouseClick(
            buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
            Qt::LeftButton);
    }

private:
    Builder d_builder;
    int d_nextRow = 0;
};

namespace TestSettings {

inline void setUpApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerPairOfQStringListAndIntList();
}

inline void clear()
{
    QSettings().clear();
}

// The keys of a group as a fresh QSettings reads them back, sorted.
inline QStringList keys(const QString &group)
{
    QSettings settings;
    settings.beginGroup(group);
    QStringList keys = settings.allKeys();
    keys.sort();
    return keys;
}

inline QVariant value(const QString &group, const QString &key)
{
    QSettings settings;
    settings.beginGroup(group);
    return settings.value(key);
}

inline void setValue(const QString &group, const QString &key, const QVariant &value)
{
    QSettings settings;
    settings.beginGroup(group);
    settings.setValue(key, value);
}

} // namespace TestSettings

#endif // TESTDIALOG_H
