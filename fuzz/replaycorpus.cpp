// Runs a fuzz target over every file of a seed corpus, as an ordinary test: a crash or a
// sanitizer report fails it, and so does an outcome other than the one the file's name states
// ("accepted-..." or "refused-...").

#include "fuzzoutcome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    const QFileInfoList files
        = QDir(QString::fromLocal8Bit(argv[1])).entryInfoList(QDir::Files, QDir::Name);
    int failures = 0;
    for (const QFileInfo &info : files) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "FAIL %s: unreadable\n", qPrintable(info.fileName()));
            ++failures;
            continue;
        }
        const QByteArray bytes = file.readAll();
        LLVMFuzzerTestOneInput(
            reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        const bool accepted = lastFuzzOutcome == FuzzOutcome::Accepted;
        const bool expected = info.fileName().startsWith(QLatin1String("accepted-"));
        const bool named = expected || info.fileName().startsWith(QLatin1String("refused-"));
        if (!named || accepted != expected) {
            std::fprintf(stderr, "FAIL %s: %s\n", qPrintable(info.fileName()),
                accepted ? "accepted" : "refused");
            ++failures;
        } else {
            std::printf("ok   %s\n", qPrintable(info.fileName()));
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "FAIL: no corpus files in %s\n", argv[1]);
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
