#ifndef SELECTDELIMITERBUILDINGBLOCKWIDGET_H
#define SELECTDELIMITERBUILDINGBLOCKWIDGET_H

#include <QString>
#include <QStringList>
#include <QWidget>

class BaseDialog;
class QCheckBox;
class QComboBox;
class QLineEdit;
class Ui_SelectDelimiterBuildingBlockWidget;

class SelectDelimiterBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    // A fixed underlying type: any index, a dialog's -1 included, is a value of the enum, so the
    // consumers can refuse it.
    enum DelimiterType : int {
        Custum = 0,
        Tab = 1,
        Space = 2,
        LineFeed = 3,
        CarriageReturn = 4,
        Whitespace = 5
    };

    SelectDelimiterBuildingBlockWidget(BaseDialog *dialog, const QString &identifier);
    ~SelectDelimiterBuildingBlockWidget() override;

    QString delimiter();
    static QString delimiterTypeToString(DelimiterType delimiterType);
    static QString delimiterOfType(int delimiterType, const QString &customText);

    // The one rule by which every consumer cuts a line: type 0 splits on the literal text with
    // the given case sensitivity; types 1 to 5 split on the text as a case-sensitive regular
    // expression. An empty delimiter is not refused here.
    static QStringList split(const QString &line, int delimiterType, const QString &delimiter,
        Qt::CaseSensitivity caseSensitivity, bool keepEmptyTokens);

    QComboBox *pointerToInternalComboBox();
    QLineEdit *pointerToInternalLineEdit();
    QCheckBox *pointerToInternalCheckBox();

signals:
    void delimiterChanged();

private slots:
    void currentIndexOfComboboxChanged(int index);

private:
    Ui_SelectDelimiterBuildingBlockWidget *ui;
    QString d_identifierForSettings;
};

#endif // SELECTDELIMITERBUILDINGBLOCKWIDGET_H
