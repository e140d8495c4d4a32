/*
 * Matches identifiers, and optionally their annotation values, against a list of tokens and
 * selects those that match. The constructor copies the parameters and builds a hash table from
 * each token's key to its first position; exact mode looks values up there, while contains mode
 * tries the tokens in order. doWork gathers the matching indexes first and applies them in one
 * step between beginChange and endChange. The table also yields the representatives with which the
 * final log sorts duplicate tokens into matched and unmatched, so it is built in both modes.
 */
#include "selectwithtokensworkerclass.h"

#include "annotations.h"
#include "basedataset.h"
#include "convertfunctions.h"
#include "header.h"

#include <QThread>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// In the order of QString's operator<, with the first four code units packed in one integer so
// that most comparisons are one integer comparison. Packing a missing unit as 0 only ever ties
// two keys, which the full comparison then settles.
void sortTexts(QStringList &texts)
{
    struct Entry
    {
        quint64 prefix;
        int index;
    };
    std::vector<Entry> entries(size_t(texts.size()));
    for (int i = 0; i < texts.size(); ++i) {
        const QString &text = texts.at(i);
        quint64 prefix = 0;
        // The first unit ends up in the highest bits, so integer order equals code unit order:
        // "ab" packs to 0x0061006200000000, which is below "b" at 0x0062000000000000.
        for (int k = 0; k < 4; ++k)
            prefix = (prefix << 16) | (k < text.size() ? text.at(k).unicode() : 0u);
        entries[size_t(i)] = { prefix, i };
    }
    std::sort(entries.begin(), entries.end(), [&texts](const Entry &a, const Entry &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return texts.at(a.index) < texts.at(b.index);
    });
    QStringList sorted;
    sorted.reserve(texts.size());
    // The texts are moved out after the sort has finished, because the comparison still reads them
    // through their indexes.
    for (const Entry &entry : entries)
        sorted.append(std::move(texts[entry.index]));
    texts = std::move(sorted);
}

} // namespace

// The initializers depend on each other in declaration order: the case sensitivity reads the
// copied parameters, and the folding flag reads both. The copy also holds a share of the dataset,
// which keeps it alive while the worker exists.
SelectWithTokensWorkerClass::SelectWithTokensWorkerClass(QObject *parent, void *parameters)
    : SelectIdentifiersWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
    , d_caseSensitivity(d_parameters.caseSensitivity == 1 ? Qt::CaseSensitive : Qt::CaseInsensitive)
    , d_foldedKeys(d_parameters.mode != 0 && d_caseSensitivity == Qt::CaseInsensitive)
{
    const QStringList &tokens = d_parameters.tokens;
    const int n = tokens.size();
    if (d_foldedKeys) {
        int length = 0;
        for (const QString &token : tokens)
            length += token.size();
        d_keyText.reserve(length);
        d_keyStarts.reserve(n + 1);
        for (const QString &token : tokens) {
            d_keyStarts.append(d_keyText.size());
            d_keyText.append(caseFolded(token));
        }
        // The closing entry gives the last key an end. Tokens "Ab" and "C" give the text "abc" and
        // the starts 0, 2, 3, so key(1) begins at 2 and has length 1.
        d_keyStarts.append(d_keyText.size());
    }
    // A power of two lets findSlot wrap with a mask, and at least twice the number of tokens keeps
    // half the slots empty, so a search ends. Three tokens give 8 slots; no tokens give 2 empty
    // ones, where a lookup yields -1.
    int capacity = 2;
    while (capacity < 2 * n)
        capacity *= 2;
    d_slots.fill(Slot(), capacity);
    d_representatives.resize(n);
    // Going upwards makes the first position of a key win. With folded keys the tokens "A", "b",
    // "a" get the representatives 0, 1, 0.
    for (int i = 0; i < n; ++i) {
        const QStringView k = key(i);
        const uint hash = qHash(k);
        Slot &slot = d_slots[findSlot(k, hash)];
        if (slot.position < 0)
            slot = { hash, i };
        d_representatives[i] = slot.position;
    }
}

SelectWithTokensWorkerClass::~SelectWithTokensWorkerClass() = default;

QString SelectWithTokensWorkerClass::caseFolded(const QString &text)
{
    // Qt folds one code point to one, as its case-insensitive comparison does.
    return text.toCaseFolded();
}

// The view points into the token list or into d_keyText, so neither may change once the
// constructor has filled them; a growing buffer would leave views dangling.
QStringView SelectWithTokensWorkerClass::key(int position) const
{
    if (!d_foldedKeys)
        return QStringView(d_parameters.tokens.at(position));
    const int start = d_keyStarts.at(position);
    return QStringView(d_keyText).mid(start, d_keyStarts.at(position + 1) - start);
}

int SelectWithTokensWorkerClass::findSlot(QStringView text, uint hash) const
{
    // Linear probing: a collision moves on to the next slot and wraps at the end. Entries are not
    // removed, so the first empty slot proves that the text is absent. The mask also clears the
    // sign bit of a large hash.
    const int mask = d_slots.size() - 1;
    for (int slot = int(hash) & mask;; slot = (slot + 1) & mask) {
        const Slot &entry = d_slots.at(slot);
        if (entry.position < 0)
            return slot;
        // Equal hashes do not prove equal texts, so the code units are compared as well. The empty
        // case is settled before memcmp, which must not be given a null pointer even for zero
        // bytes.
        if (entry.hash == hash) {
            const QStringView other = key(entry.position);
            if (other.size() == text.size()
                && (text.isEmpty()
                    || std::memcmp(other.data(), text.data(), size_t(text.size()) * sizeof(QChar))
                        == 0))
                return slot;
        }
    }
}

int SelectWithTokensWorkerClass::firstMatchingToken(const QString &value) const
{
    if (d_parameters.mode != 0) {
        // The folded text needs a named variable, because the view taken from it must stay valid
        // through the lookup.
        const QString folded = d_foldedKeys ? caseFolded(value) : QString();
        const QStringView text = d_foldedKeys ? QStringView(folded) : QStringView(value);
        // An empty slot holds position -1, so a miss needs no test of its own.
        return d_slots.at(findSlot(text, qHash(text))).position;
    }
    // The order of the tokens decides: for the value "gene1" and the tokens "gen", "gene" the
    // result is 0, and the second token is not tried.
    const QStringList &tokens = d_parameters.tokens;
    for (int i = 0; i < tokens.size(); ++i)
        if (value.contains(tokens.at(i), d_caseSensitivity))
            return i;
    return -1;
}

void SelectWithTokensWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("Select with tokens"));
    logCommonParameters(*p.baseDataset, p.orientation, p.identifiersAndIndexes);
    QString applyTo = QStringLiteral("apply to : ");
    if (p.applyToIdentifiers)
        applyTo += QStringLiteral("identifiers");
    if (p.applyToIdentifiers && !p.annotationLabels.isEmpty())
        applyTo += QStringLiteral(" and ");
    if (!p.annotationLabels.isEmpty())
        applyTo += QStringLiteral("annotation values with labels : ")
            + ConvertFunctions::toString(p.annotationLabels);
    emit appendLogItem(LogListModel::Parameter, applyTo);
    emit appendLogItem(LogListModel::Parameter,
        d_caseSensitivity == Qt::CaseSensitive
            ? QStringLiteral("case sensitivity: case sensitive")
            : QStringLiteral("case sensitivity: case insensitive"));
    emit appendLogItem(LogListModel::Parameter,
        p.mode != 0 ? QStringLiteral("mode: exact match") : QStringLiteral("mode: contains"));
    // The long lists are quoted straight into their lines: no copy of a text of many tokens.
    QString tokensLine = QStringLiteral("tokens to match:  (") + QString::number(p.tokens.size())
        + QStringLiteral("): ");
    ConvertFunctions::appendQuoted(tokensLine, p.tokens);
    emit appendLogItem(LogListModel::Parameter, tokensLine);

    BaseDataset &dataset = *p.baseDataset;
    beginChange(dataset, p.orientation);
    Header &header = dataset.header(p.orientation);
    const Annotations &annotations = dataset.annotations(p.orientation);
    const QStringList &identifiers = p.identifiersAndIndexes.first;
    const QList<int> &indexes = p.identifiersAndIndexes.second;
    // The two lists run in parallel, so the shorter one bounds the loop.
    const int candidates = qMin(identifiers.size(), indexes.size());
    emit startProgress(0, QStringLiteral("Selecting identifiers"), 0.0, double(candidates));

    QThread *thread = QThread::currentThread();
    QList<int> indexesToSelect;
    // By position: firstMatchingToken only gives the first position of a text.
    QVector<bool> matchedPositions(p.tokens.size(), false);
    for (int i = 0; i < candidates; ++i) {
        const QString &identifier = identifiers.at(i);
        // An identifier that matches by its own text is selected at once, without a look at its
        // annotation values.
        int position = p.applyToIdentifiers ? firstMatchingToken(identifier) : -1;
        if (position >= 0) {
            matchedPositions[position] = true;
            indexesToSelect.append(indexes.at(i));
        } else {
            // Every label is compared, so that the log names each token some value matched.
            bool matched = false;
            for (const QString &label : p.annotationLabels) {
                position = firstMatchingToken(annotations.value(identifier, label).toString());
                if (position >= 0) {
                    matchedPositions[position] = true;
                    matched = true;
                }
            }
            // Appended after the loop over the labels, so that several matching annotation values
            // add the index once.
            if (matched)
                indexesToSelect.append(indexes.at(i));
        }
        // The selection has not been applied at this point, so an interrupted run drops the
        // gathered indexes. endChange still has to pair with beginChange.
        if (thread->isInterruptionRequested()) {
            endChange(dataset, p.orientation);
            thread->quit();
            return;
        }
        emit updateProgress(0, double(i + 1));
    }

    applySelection(header, indexesToSelect);
    emit stopProgress(0);
    endChange(dataset, p.orientation);

    emit appendLogItem(LogListModel::Message,
        QStringLiteral("number of identifiers selected: ")
            + QString::number(indexesToSelect.size()));
    // Only first positions of keys are matched, so a token's text was matched exactly when its
    // representative was and has the same text; a case variant after it never is.
    QStringList matched;
    QStringList unmatched;
    matched.reserve(p.tokens.size());
    unmatched.reserve(p.tokens.size());
    // Take exact, case insensitive matching with the tokens "A", "a", "A" and the value "a".
    // Position 0 is marked, so the first "A" counts as matched, "a" as unmatched because its text
    // differs from its representative, and the second "A" enters neither list. The two counts can
    // therefore add up to less than the number of tokens.
    for (int i = 0; i < p.tokens.size(); ++i) {
        const QString &token = p.tokens.at(i);
        const int representative = d_representatives.at(i);
        if (matchedPositions.at(i))
            matched.append(token);
        else if (!matchedPositions.at(representative) || p.tokens.at(representative) != token)
            unmatched.append(token);
    }
    sortTexts(unmatched);
    if (!unmatched.isEmpty()) {
        QString line = QStringLiteral("the following tokens could not be matched (")
            + QString::number(unmatched.size()) + QStringLiteral("): ");
        ConvertFunctions::appendQuoted(line, unmatched);
        emit appendLogItem(LogListModel::Warning, line);
    }
    sortTexts(matched);
    QString line = QStringLiteral("the following tokens could be matched (")
        + QString::number(matched.size()) + QStringLiteral("): ");
    ConvertFunctions::appendQuoted(line, matched);
    emit appendLogItem(LogListModel::Message, line);
    thread->quit();
}
