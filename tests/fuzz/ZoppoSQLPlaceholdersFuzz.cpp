// Record placeholders in metadata fragments: splitting an arbitrary fragment
// and joining the pieces gives it back; a record that matches nothing leaves
// the fragment unchanged; with a record that matches, every parameter made
// is named in the text once, as a marker the access layer reads, and no
// placeholder of the record is left outside quoted identifiers and comments.
#include "FDPhys.h"
#include "Params.h"
#include "QelRegistration.h"
#include "QelTree.h"
#include "ZoppoSQL.h"
#include "ZoppoStore.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    QString joined;
    for (const TZSQLPiece& piece : SplitSQLFragment(text)) {
        if (piece.Text.isEmpty())
            std::abort();
        if (piece.Kind == TZSQLPieceKind::spPlaceholder &&
            (!piece.Text.startsWith(u'{') || !piece.Text.endsWith(u'}') || piece.Text.size() < 3))
            std::abort();
        joined += piece.Text;
    }
    if (joined != text)
        std::abort();

    static TZStore* store = [] {
        RegisterZoppoSourceQelClasses();
        auto* s = new TZStore;
        s->Header()->AddField(QStringLiteral("F"));
        s->AppendRecord()->FieldByName(QStringLiteral("F"))->SetValue(Variant(QStringLiteral("v'1")));
        return s;
    }();
    static TZStore* empty = [] {
        auto* s = new TZStore;
        s->Header()->AddField(QStringLiteral("Other"));
        s->AppendRecord();
        return s;
    }();
    {
        TParams params;
        TZSQLBuilder builder;
        if (builder.ParameterizePlaceholders(text, empty->Records()->GetRecordByIndex(0), &params) != text ||
            params.Count() != 0)
            std::abort();
    }
    TParams params;
    TZSQLBuilder builder;
    const QString result = builder.ParameterizePlaceholders(text, store->Records()->GetRecordByIndex(0), &params);
    const TFDParsedSQL parsed = FDParseSQLParams(result);
    for (int i = 0; i < params.Count(); ++i) {
        const QString name = params.Params(i)->Name();
        int uses = 0;
        for (const QString& used : parsed.Names)
            uses += used.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
        if (uses != 1)
            std::abort();
    }
    for (const TZSQLPiece& piece : SplitSQLFragment(result))
        if (piece.Kind == TZSQLPieceKind::spPlaceholder && piece.Text == QStringLiteral("{F}"))
            std::abort();
    return 0;
}
