#ifndef GENESETOUTPUTFILE_H
#define GENESETOUTPUTFILE_H

#include "savefile.h"

#include <QByteArray>
#include <QString>
#include <QTextStream>

class BaseWorkerClass;

// One output file of the gene-set commands: written aside through a UTF-8 text stream in its
// default real-number form (six significant digits, "nan", "inf") and put in place only by
// commit(), so a failed or abandoned write leaves the earlier file as it was. Failures are
// logged as error lines of the worker; it may be used from pool threads.
class GeneSetOutputFile
{
public:
    explicit GeneSetOutputFile(BaseWorkerClass *worker);
    ~GeneSetOutputFile();

    // Logs "could not open file" with the path in double quotes and the reason when the file
    // cannot be made.
    bool open(const QString &path);
    QTextStream &stream();
    // Bytes put together beforehand, after what the stream holds.
    void write(const QByteArray &bytes);
    // Logs "could not write file" with the path and the reason when a byte did not reach it.
    bool commit();

private:
    BaseWorkerClass *d_worker;
    SaveFile d_file;
    QTextStream d_stream;
    bool d_streamIsSet = false;
    bool d_writeFailed = false;
};

// The text of the many small files a run writes (thousands of members and gene rank files),
// gathered as UTF-8 in memory and handed to the file in one write: a text stream costs several
// times more per row. Numbers read as the stream writes them: six significant digits, "nan",
// "inf", and 0 for a negative zero.
class GeneSetFileText
{
public:
    GeneSetFileText();

    GeneSetFileText &operator<<(const QString &text);
    // ASCII text.
    GeneSetFileText &operator<<(const char *text);
    GeneSetFileText &operator<<(char c);
    GeneSetFileText &operator<<(int value);
    GeneSetFileText &operator<<(double value);

    const QByteArray &bytes() const;

private:
    QByteArray d_bytes;
};

// The index file frame: one "label<tab>index" line per entry, or a JSON array of
// {"value", "label"} objects. The JSON label arrives as a finished JSON string.
class GeneSetIndexFileWriter
{
public:
    GeneSetIndexFileWriter(QTextStream &out, bool json);

    void writeEntry(const QString &tabLabel, int tabIndex, const QString &jsonLabel, int jsonValue);
    void finish();

private:
    QTextStream &d_out;
    bool d_json;
    bool d_first = true;
};

// The rows frame of the JSON prediction files: {"rows": [ ... ]} with one flat object per row.
// The two commands lay out their separators differently.
class GeneSetJsonRowsWriter
{
public:
    enum Layout {
        // First row unended; each later row as ",\n<row>\n"; "]}" right after the last.
        CommaOnOwnLine,
        // Each later row as ",\n<row>"; "\n]}" after the last.
        CommaAtLineEnd
    };

    GeneSetJsonRowsWriter(QTextStream &out, Layout layout);

    // A row object's members, each "name":value, written on one line without blanks.
    class Row
    {
    public:
        Row &string(const char *name, const QString &text);
        // An already escaped JSON string.
        Row &jsonString(const char *name, const QString &literal);
        Row &integer(const char *name, long long value);
        Row &number(const char *name, double value);
        const QString &text() const;

    private:
        void key(const char *name);
        QString d_text;
    };

    void writeRow(const Row &row);
    void finish();

private:
    QTextStream &d_out;
    Layout d_layout;
    bool d_first = true;
};

#endif // GENESETOUTPUTFILE_H
