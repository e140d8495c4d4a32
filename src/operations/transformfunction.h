#ifndef TRANSFORMFUNCTION_H
#define TRANSFORMFUNCTION_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class QValidator;

namespace TransformSequenceUtils {

// Rewrites one vector in place, keeping its length and the position of every element.
using TransformCallable = std::function<void(QVector<double> &)>;

// One vector transform of the transform sequence: its menu text with the placeholders "#a" to
// "#d", one label, validator and text value per parameter, and func(), which captures the
// values as they are now.
class TransformFunction : public QObject
{
    Q_OBJECT

public:
    TransformFunction(QObject *parent, const QString &functionDescription,
        const QStringList &parameterDescriptions, const QList<QValidator *> &parameterValidators);
    ~TransformFunction() override;

    QString functionDescriptionWithoutParametersReplacement() const;
    QString functionDescriptionWithParametersReplacement() const;
    int numberOfParameters() const;
    QString parameterDescription(int index) const;
    QValidator *parameterValidator(int index);

    // A new callable holding the parameter values read now as doubles (0 when unset or not a
    // number); later edits do not reach it.
    virtual TransformCallable func() = 0;

public slots:
    void parameterValueChanged(int index, const QString &stringRepresentationOfValue);

protected:
    // Qt's default bounds and decimals.
    static QValidator *anyNumberValidator();
    // 0 to 1, two decimals.
    static QValidator *fractionValidator();

    double parameterValue(int index) const;
    void deleteParameterValidators();

    // Applies op to every element, in one pass without allocation.
    template <typename Operation> static TransformCallable elementwise(Operation op)
    {
        return [op](QVector<double> &x) {
            // A local copy: the captured values could alias the elements as far as the compiler
            // knows, which would reload them for every element.
            const Operation f = op;
            double *data = x.data();
            const int size = x.size();
            // Groups of a fixed size, which the compiler vectorises at -O2 where f allows; a
            // loop of unknown length it leaves scalar.
            int i = 0;
            for (; i + 4 <= size; i += 4)
                for (int j = 0; j < 4; ++j)
                    data[i + j] = f(data[i + j]);
            for (; i < size; ++i)
                data[i] = f(data[i]);
        };
    }

    QString d_functionDescription;
    QStringList d_parameterDescriptions;
    QList<QValidator *> d_parameterValidators;
    QVector<QVariant> d_parameterValues;
};

} // namespace TransformSequenceUtils

#endif // TRANSFORMFUNCTION_H
