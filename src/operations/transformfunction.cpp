/*
 * Keeps a transform's parameter values as the text typed for them and reads them back in two ways:
 * put into the menu text for display, or converted to double for a subclass's callable. The number
 * of labels given to the constructor fixes the number of value slots, and labels, validators and
 * values share one index. The object owns its validators.
 */
#include "transformfunction.h"

#include <QDoubleValidator>

namespace TransformSequenceUtils {

TransformFunction::TransformFunction(QObject *parent, const QString &functionDescription,
    const QStringList &parameterDescriptions, const QList<QValidator *> &parameterValidators)
    : QObject(parent)
    , d_functionDescription(functionDescription)
    , d_parameterDescriptions(parameterDescriptions)
    , d_parameterValidators(parameterValidators)
    , d_parameterValues(parameterDescriptions.size())
{
}

TransformFunction::~TransformFunction()
{
    deleteParameterValidators();
}

QString TransformFunction::functionDescriptionWithoutParametersReplacement() const
{
    return d_functionDescription;
}

QString TransformFunction::functionDescriptionWithParametersReplacement() const
{
    QString description = d_functionDescription;
    // Index 0 fills "#a", 1 fills "#b" and so on. An unset value has empty text, so its
    // placeholder just disappears.
    for (int i = 0; i < numberOfParameters(); ++i)
        description.replace(QString(QLatin1Char('#')) + QChar(ushort('a' + i)),
            d_parameterValues.at(i).toString(), Qt::CaseSensitive);
    return description;
}

int TransformFunction::numberOfParameters() const
{
    return d_parameterValues.size();
}

QString TransformFunction::parameterDescription(int index) const
{
    return d_parameterDescriptions.at(index);
}

QValidator *TransformFunction::parameterValidator(int index)
{
    return d_parameterValidators.at(index);
}

void TransformFunction::parameterValueChanged(int index, const QString &stringRepresentationOfValue)
{
    // Other indexes are ignored. The text is stored unchecked.
    if (index >= 0 && index < d_parameterValues.size())
        d_parameterValues[index] = QVariant(stringRepresentationOfValue);
}

QValidator *TransformFunction::anyNumberValidator()
{
    return new QDoubleValidator;
}

QValidator *TransformFunction::fractionValidator()
{
    return new QDoubleValidator(0.0, 1.0, 2);
}

double TransformFunction::parameterValue(int index) const
{
    return d_parameterValues.at(index).toDouble();
}

void TransformFunction::deleteParameterValidators()
{
    qDeleteAll(d_parameterValidators);
    // Emptied so that the destructor deletes nothing twice if a subclass has already called this.
    d_parameterValidators.clear();
}

} // namespace TransformSequenceUtils
