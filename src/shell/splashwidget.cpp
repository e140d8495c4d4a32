/*
 * Shows the product name in large type above a credit line and a version line, centred on the
 * page. Ui_SplashWidget creates the labels, the constructor fills in the application's details,
 * and each resize fits the name to the new width.
 */
#include "splashwidget.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

// The pointers are not set until setupUi() has run.
class Ui_SplashWidget
{
public:
    QGridLayout *gridLayout;
    QLabel *label1;
    QLabel *label2;
    QLabel *label3;

    void setupUi(QWidget *SplashWidget)
    {
        SplashWidget->setObjectName(QStringLiteral("SplashWidget"));
        SplashWidget->resize(873, 406);
        SplashWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        SplashWidget->setWindowTitle(QStringLiteral("Form"));
        gridLayout = new QGridLayout(SplashWidget);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        // This spacer and its twin in row 4 share the spare height, which keeps the labels in the
        // middle.
        gridLayout->addItem(
            new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0, 1, 1);
        label1 = new QLabel(SplashWidget);
        label1->setObjectName(QStringLiteral("label1"));
        label1->setStyleSheet(QStringLiteral("font: 25 144pt \"Myriad Pro\";"));
        label1->setAlignment(Qt::AlignCenter);
        label1->setText(QStringLiteral("Corvala"));
        // The big name must not set the viewer's minimum width, or the overview cannot be widened.
        label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label1->setMinimumWidth(0);
        gridLayout->addWidget(label1, 1, 0, 1, 1);
        // The credit line and the version share one look, smaller than the product name.
        label2 = new QLabel(SplashWidget);
        label2->setObjectName(QStringLiteral("label2"));
        label2->setStyleSheet(QStringLiteral("font: 25 18pt \"Myriad Pro\";"));
        label2->setAlignment(Qt::AlignCenter);
        gridLayout->addWidget(label2, 2, 0, 1, 1);
        label3 = new QLabel(SplashWidget);
        label3->setObjectName(QStringLiteral("label3"));
        label3->setStyleSheet(QStringLiteral("font: 25 18pt \"Myriad Pro\";"));
        label3->setAlignment(Qt::AlignCenter);
        gridLayout->addWidget(label3, 3, 0, 1, 1);
        gridLayout->addItem(
            new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0, 1, 1);
    }
};

SplashWidget::SplashWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_SplashWidget)
{
    ui->setupUi(this);
    // Both texts are read once, so the organization name and application version must be set
    // before this widget is created.
    ui->label2->setText(QStringLiteral("Developed by ") + QCoreApplication::organizationName());
    ui->label3->setText(
        QStringLiteral("Last modified on ") + QCoreApplication::applicationVersion());
}

void SplashWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Shrink the name to the page's width, never beyond its designed 144 pt.
    QFont font = ui->label1->font();
    // Measuring at full size rather than at the current one makes the result depend on the width
    // alone, so the name can grow again after having shrunk.
    font.setPointSizeF(144.0);
    const int textWidth = QFontMetrics(font).horizontalAdvance(ui->label1->text());
    const int available = qMax(1, width() - 24);
    // Scales in proportion: if the name is 1200 pixels wide at 144 pt and 600 are available, the
    // size is 144 * 600 / 1200 = 72 pt. It does not fall below 8 pt, even on a very narrow page.
    const int pointSize =
        textWidth > available ? qMax(8, int(144.0 * available / textWidth)) : 144;
    // Set through the style sheet because a font given there takes precedence over setFont().
    ui->label1->setStyleSheet(QStringLiteral("font: 25 %1pt \"Myriad Pro\";").arg(pointSize));
}

SplashWidget::~SplashWidget()
{
    // A plain class without a QObject parent, so it is deleted by hand; the labels belong to the
    // widget and go with it.
    delete ui;
}
