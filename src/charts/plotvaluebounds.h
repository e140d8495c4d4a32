#ifndef PLOTVALUEBOUNDS_H
#define PLOTVALUEBOUNDS_H

#include <QString>

class QFont;

// The largest values a plot may hold, shared by the plot file reader, which refuses a file
// beyond one, and the appearance editor, whose controls end there, so that every chart the
// editor makes opens again. No real plot comes near them; a file from someone else may, and a
// chart that takes such a value (ten million ticks, a title of a million characters) exhausts
// the machine when shown.
namespace PlotValueBounds {

constexpr int textLength = 10000;
constexpr int tickCount = 1000;
// Ticks and minor ticks of a value axis together.
constexpr int gridLines = 10000;
constexpr int dashCount = 64;
// Pen widths, marker sizes, pixel sizes of fonts.
constexpr double size = 1000.0;
constexpr double pointSize = 500.0;
// A text is laid out at its font's size: the point size times the characters of the text.
constexpr double pointSizeTimesLength = 1000000.0;
constexpr int margin = 10000;
constexpr int axisCount = 1000;
// Each is laid out one by one, in time that grows faster than their number.
constexpr int barCategories = 10000;
constexpr int categoryPairs = 10000;
constexpr int barSets = 1000;
// The bars of a bar series: the values of all its sets.
constexpr int bars = 10000;
constexpr int boxSets = 5000;
constexpr int pieSlices = 1000;
constexpr int labelledPoints = 10000;

// The largest minor tick count for that many ticks, and the largest tick count for that many
// minor ticks, within the grid line bound.
int largestMinorTickCount(int tickCount);
int largestTickCount(int minorTickCount);

// Whether a value or log axis may format its labels with the format: text with at most one
// conversion of a number (d, i, f, F, e, E, g or G, with flags, a width and a precision of at
// most two digits each, no '*' and no length modifier) and any "%%". The axis hands the format
// to printf; any other conversion reads arguments that were never passed, and a wide one
// allocates its width.
bool isNumberFormat(const QString &format);

// Why isNumberFormat refuses the format: ""%s" is not a number format this program accepts".
QString notANumberFormat(const QString &format);

// Whether a text of that many characters may be shown in a font of that size (the point size,
// or the pixel size of a font sized in pixels).
bool fitsFontSize(int characters, double fontSize);
// The point size of the font, or its pixel size when it is sized in pixels.
double fontSize(const QFont &font);

// The ticks of a log axis from min to max: one per power of the base; 0 for a range or base
// that makes no ticks.
double logAxisTicks(double base, double min, double max);

} // namespace PlotValueBounds

#endif // PLOTVALUEBOUNDS_H
