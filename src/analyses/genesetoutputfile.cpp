/*
 * Writes result files as plain text or JSON, with failures reported to the worker's log. After a
 * successful open, text reaches the file through a lazily set up stream or as bytes collected in
 * memory and handed over in one write. Failures on either path are held back until commit, which
 * decides the outcome, so its result has to be checked. The two JSON-capable writers put their
 * separators in front of an entry, not after it, and therefore need a closing finish before the
 * file is committed.
 */
#include "genesetoutputfile.h"

#include "baseworkerclass.h"
#include "exportcelltext.h"
#include "exporttofilefunctions.h"
#include "jsontext.h"

#include <QTextCodec>

#include <charconv>
#include <cmath>
#include <cstring>

GeneSetOutputFile::GeneSetOutputFile(BaseWorkerClass *worker)
    : d_worker(worker)
{
}

GeneSetOutputFile::~GeneSetOutputFile() = default;

bool GeneSetOutputFile::open(const QString &path)
{
    d_file.setFileName(path);
    if (!d_file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        emit d_worker->appendLogItem(
            LogListModel::Error, ExportToFileFunctions::openFailureMessage(path, d_file));
        return false;
    }
    return true;
}

QTextStream &GeneSetOutputFile::stream()
{
    // Set up on first use: the files written through GeneSetFileText never need it. The codec
    // is looked up once, since a lookup by name takes a lock every pool thread shares.
    if (!d_streamIsSet) {
        static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
        d_stream.setDevice(&d_file);
        d_stream.setCodec(utf8);
        d_stream.setGenerateByteOrderMark(false);
        d_stream.setRealNumberNotation(QTextStream::SmartNotation);
        d_stream.setRealNumberPrecision(6);
        d_streamIsSet = true;
    }
    return d_stream;
}

void GeneSetOutputFile::write(const QByteArray &bytes)
{
    // The stream buffers its text, so without this flush the bytes would land ahead of text
    // streamed earlier.
    if (d_streamIsSet)
        d_stream.flush();
    // A short write counts as failed too. The flag stays set, so a later successful write cannot
    // hide the loss from commit.
    if (d_file.write(bytes) != bytes.size())
        d_writeFailed = true;
}

bool GeneSetOutputFile::commit()
{
    // Has to come before the status is read: a write error of text still in the buffer shows up
    // only on flushing.
    if (d_streamIsSet)
        d_stream.flush();
    const bool written = !d_writeFailed && (!d_streamIsSet || d_stream.status() == QTextStream::Ok);
    QString errorMessage;
    if (ExportToFileFunctions::commitWholeFile(d_file, written, errorMessage))
        return true;
    emit d_worker->appendLogItem(LogListModel::Error, errorMessage);
    return false;
}

GeneSetFileText::GeneSetFileText()
{
    // Most of these files hold a few kilobytes.
    d_bytes.reserve(4096);
}

GeneSetFileText &GeneSetFileText::operator<<(const QString &text)
{
    // ASCII, the usual case, byte for byte; any other text through Qt's encoder.
    if (!ExportToFileFunctions::appendAscii(d_bytes, text))
        d_bytes.append(text.toUtf8());
    return *this;
}

GeneSetFileText &GeneSetFileText::operator<<(const char *text)
{
    // The bytes go in unconverted, so text must be null-terminated and already UTF-8 to match the
    // other overloads.
    d_bytes.append(text, int(std::strlen(text)));
    return *this;
}

GeneSetFileText &GeneSetFileText::operator<<(char c)
{
    d_bytes.append(c);
    return *this;
}

GeneSetFileText &GeneSetFileText::operator<<(int value)
{
    // The longest int, -2147483648, takes 11 characters. to_chars adds no terminator, hence the
    // length from end.ptr.
    char text[16];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    d_bytes.append(text, int(end.ptr - text));
    return *this;
}

GeneSetFileText &GeneSetFileText::operator<<(double value)
{
    // NaN and the infinities are spelled out here because the number writer below takes finite
    // values.
    if (std::isnan(value))
        return *this << "nan";
    if (std::isinf(value))
        return *this << (value < 0.0 ? "-inf" : "inf");
    // Six significant digits, as the stream writes them.
    char text[32];
    const char *end = JsonText::writeFiniteNumber(text, value);
    d_bytes.append(text, int(end - text));
    return *this;
}

const QByteArray &GeneSetFileText::bytes() const
{
    return d_bytes;
}

GeneSetIndexFileWriter::GeneSetIndexFileWriter(QTextStream &out, bool json)
    : d_out(out)
    , d_json(json)
{
    if (d_json)
        d_out << "[\n";
}

void GeneSetIndexFileWriter::writeEntry(
    const QString &tabLabel, int tabIndex, const QString &jsonLabel, int jsonValue)
{
    if (!d_json) {
        d_out << tabLabel << '\t' << tabIndex << '\n';
        return;
    }
    // The comma precedes every entry but the first, so the array never ends in a stray one.
    // jsonLabel is inserted as it stands and must already be a quoted, escaped JSON literal.
    if (!d_first)
        d_out << ",\n";
    d_first = false;
    d_out << "\t{\n\t\t\"value\":" << jsonValue << ",\n\t\t\"label\":" << jsonLabel << "\n\t}";
}

void GeneSetIndexFileWriter::finish()
{
    if (d_json)
        d_out << "\n]";
}

GeneSetJsonRowsWriter::GeneSetJsonRowsWriter(QTextStream &out, Layout layout)
    : d_out(out)
    , d_layout(layout)
{
    d_out << "{\"rows\": [\n";
}

void GeneSetJsonRowsWriter::Row::key(const char *name)
{
    // Empty text means this is the first key, which opens the object; later keys add a comma. The
    // name is not escaped. The closing brace is left to writeRow: integer("n", 3) alone leaves
    // {"n":3 in the text.
    d_text.append(d_text.isEmpty() ? QLatin1Char('{') : QLatin1Char(','));
    d_text.append(QLatin1Char('"'));
    d_text.append(QLatin1String(name));
    d_text.append(QLatin1String("\":"));
}

GeneSetJsonRowsWriter::Row &GeneSetJsonRowsWriter::Row::string(
    const char *name, const QString &text)
{
    return jsonString(name, JsonText::stringLiteral(text));
}

// Takes a literal that is already quoted and escaped, so a caller can encode a text once and reuse
// it; raw text belongs in string().
GeneSetJsonRowsWriter::Row &GeneSetJsonRowsWriter::Row::jsonString(
    const char *name, const QString &literal)
{
    key(name);
    d_text.append(literal);
    return *this;
}

GeneSetJsonRowsWriter::Row &GeneSetJsonRowsWriter::Row::integer(const char *name, long long value)
{
    key(name);
    d_text.append(QString::number(value));
    return *this;
}

GeneSetJsonRowsWriter::Row &GeneSetJsonRowsWriter::Row::number(const char *name, double value)
{
    key(name);
    d_text.append(JsonText::number(value));
    return *this;
}

const QString &GeneSetJsonRowsWriter::Row::text() const
{
    return d_text;
}

void GeneSetJsonRowsWriter::writeRow(const Row &row)
{
    // A row without keys never got its opening brace, so it is written as a whole empty object.
    const QString object = row.text().isEmpty() ? QStringLiteral("{}") : row.text() + '}';
    if (d_first) {
        d_out << '\t' << object;
        d_first = false;
        return;
    }
    // Rows a, b, c give "a", ",", "b", ",", "c" here, where the first comma still follows a on its
    // line and later ones stand alone, since each row after the first ends its own line. The other
    // layout keeps every comma behind the preceding row.
    if (d_layout == CommaOnOwnLine)
        d_out << ",\n\t" << object << '\n';
    else
        d_out << ",\n\t" << object;
}

void GeneSetJsonRowsWriter::finish()
{
    // From the second row on, this layout has already ended the line; after a single row the
    // bracket follows on the same line.
    if (d_layout == CommaOnOwnLine)
        d_out << "]}";
    else
        d_out << "\n]}";
}
