#include "genesetoutputfile.h"

#include "baseworkerclass.h"
#include "exporttofilefunctions.h"
#include "jsontext.h"

GeneSetOutputFile::GeneSetOutputFile(BaseWorkerClass *worker)
    : d_worker(worker)
{
}

GeneSetOutputFile::~GeneSetOutputFile() = default;

bool GeneSetOutputFile::open(const QString &path)
{
    d_file.setFileName(path);
    if (!d_file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        emit d_worker->appendLogItem(LogListModel::Error,
            QStringLiteral("could not open file \"") + path + QLatin1Char('"'));
        return false;
    }
    d_stream.setDevice(&d_file);
    d_stream.setCodec("UTF-8");
    d_stream.setGenerateByteOrderMark(false);
    d_stream.setRealNumberNotation(QTextStream::SmartNotation);
    d_stream.setRealNumberPrecision(6);
    return true;
}

QTextStream &GeneSetOutputFile::stream()
{
    return d_stream;
}

bool GeneSetOutputFile::commit()
{
    d_stream.flush();
    QString errorMessage;
    if (ExportToFileFunctions::commitWholeFile(
            d_file, d_stream.status() == QTextStream::Ok, errorMessage))
        return true;
    emit d_worker->appendLogItem(LogListModel::Error, errorMessage);
    return false;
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
    const QString object = row.text().isEmpty() ? QStringLiteral("{}") : row.text() + '}';
    if (d_first) {
        d_out << '\t' << object;
        d_first = false;
        return;
    }
    if (d_layout == CommaOnOwnLine)
        d_out << ",\n\t" << object << '\n';
    else
        d_out << ",\n\t" << object;
}

void GeneSetJsonRowsWriter::finish()
{
    if (d_layout == CommaOnOwnLine)
        d_out << "]}";
    else
        d_out << "\n]}";
}
