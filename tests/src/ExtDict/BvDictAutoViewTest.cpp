/*
 * Tests the automatic view, which joins tables with the same primary key and generates four Oracle
 * texts: the view and its insert, update and delete triggers. The fixture builds stored tables and
 * unstored views on one connector; a test then adds or removes tables, renames the view or calls
 * UpdateSQL, and compares the four texts as one list. That comparison carries the main rule: a
 * change either regenerates all four texts or leaves them as they were. The later tests store
 * views, read one back after reopening the store, and place two in a module.
 */
#include "ExtDictTestSupport.h"

#include "BvDictAutoView.h"
#include "BvDictModule.h"

namespace {

using namespace DictGlobal;

class ExtDictAutoViews : public ExtDictTest
{
protected:
    // A stored table with its fields (all strings) and its primary key.
    TPersaObjectPtr<TBvDictTable> table(const QString& name, const QString& keys, const QStringList& fields)
    {
        // The caller owns the returned table. Views in these tests receive only its raw pointer,
        // so a test keeps the table in a local variable while it works with the view.
        auto result = newTable(name);
        for (const QString& field : fields)
            addField(result.get(), field);
        // An empty key string adds no index at all, which is how the tests get a table without a
        // primary key.
        if (!keys.isEmpty()) {
            TPersaObjectPtr<TBvDictIndex> index(TPersaObject::Create<TBvDictIndex>(connector.get()));
            // The raw pointer is taken before release(), which hands the index to the table and
            // leaves the smart pointer empty; the key's fields and name are then set through it.
            TBvDictIndex* key = index.get();
            result->AddDictIndex(index.release());
            key->SetKeyFlds(keys);
            key->SetKeyLgName(QStringLiteral("PK_") + name);
        }
        // The store comes last so that the table goes in with its fields and key already in place.
        result->Store(TPersaConflictAction::caFail);
        return result;
    }
    // The view comes back named but not stored; a test that needs it in the store calls Store
    // itself.
    TPersaObjectPtr<TBvDictAutoView> view(const QString& name)
    {
        TPersaObjectPtr<TBvDictAutoView> result(TPersaObject::Create<TBvDictAutoView>(connector.get()));
        result->SetAvLgName(name);
        return result;
    }
    // The order is view, insert, update, delete. Two such lists are equal only when all four texts
    // match, so a single comparison shows whether any of them changed.
    static QStringList memos(const TBvDictAutoView* view)
    {
        return {view->AvOracleView(), view->AvOracleTriggerInsert(), view->AvOracleTriggerUpdate(),
                view->AvOracleTriggerDelete()};
    }
    static bool allEmpty(const QStringList& texts)
    {
        for (const QString& text : texts)
            if (!text.isEmpty())
                return false;
        return true;
    }
    // This is not the negation of allEmpty: a list with some texts filled and others empty fails
    // both checks, so a half generated view is caught either way.
    static bool noneEmpty(const QStringList& texts)
    {
        for (const QString& text : texts)
            if (text.isEmpty())
                return false;
        return true;
    }
};

TEST_F(ExtDictAutoViews, TheTextsExistFromTheSecondTableOn)
{
    auto a = table(QStringLiteral("A"), QStringLiteral("CODE"), {"CODE", "NAME"});
    auto b = table(QStringLiteral("B"), QStringLiteral("CODE"), {"CODE", "CITY"});
    auto v = view(QStringLiteral("V_AB"));
    EXPECT_EQ(v->Id(), QStringLiteral("V_AB"));
    // A join needs two tables, so with A alone the four texts stay empty; adding B fills them, and
    // removing A later empties them again.
    v->AddDictTable(a.get());
    EXPECT_TRUE(allEmpty(memos(v.get())));
    v->AddDictTable(b.get());
    EXPECT_TRUE(noneEmpty(memos(v.get())));
    EXPECT_TRUE(v->ContainsDictTable(b.get()));
    // The lookup by name ignores case: "b" finds the table B.
    EXPECT_TRUE(v->ContainsDictTable(QStringLiteral("b")));
    EXPECT_FALSE(v->ContainsDictTable(QStringLiteral("MISSING")));
    v->RemoveDictTable(a.get());
    EXPECT_TRUE(allEmpty(memos(v.get())));
    EXPECT_FALSE(v->ContainsDictTable(a.get()));
}

// A table is admitted when its primary key has the same fields as the key of the tables already
// there and none of its other fields repeats a name. CanContainTable answers beforehand; adding
// and inserting must refuse the same tables by raising.
TEST_F(ExtDictAutoViews, AdmissionComparesKeysAndFieldNames)
{
    auto first = table(QStringLiteral("FIRST"), QStringLiteral("CODE;YEAR"), {"CODE", "YEAR", "NAME"});
    // Same key fields as FIRST, but in another order and in lower case: neither difference may
    // keep the table out.
    auto second = table(QStringLiteral("SECOND"), QStringLiteral("year;code"), {"YEAR", "CODE", "CITY"});
    // Only the field "name" stands in the way here: it equals NAME of FIRST once case is ignored.
    auto clash = table(QStringLiteral("CLASH"), QStringLiteral("CODE;YEAR"), {"CODE", "YEAR", "name"});
    auto otherKey = table(QStringLiteral("OTHERKEY"), QStringLiteral("CODE"), {"CODE", "YEAR", "ZIP"});
    auto noKey = table(QStringLiteral("NOKEY"), QString(), {"CODE", "YEAR"});
    auto v = view(QStringLiteral("V_FS"));
    // The view is still empty, so there is nothing to differ from: a missing key alone is enough
    // for a refusal.
    EXPECT_FALSE(v->CanContainTable(noKey.get()));
    EXPECT_TRUE(v->CanContainTable(first.get()));
    v->AddDictTable(first.get());
    EXPECT_TRUE(v->CanContainTable(second.get()));
    // Position 1 is just past FIRST, so this insertion appends; it must generate the texts as
    // AddDictTable does.
    v->InserTBvDictTable(1, second.get());
    const QStringList before = memos(v.get());
    ASSERT_TRUE(noneEmpty(before));

    // The last entry is FIRST itself: a table already in the view cannot enter a second time.
    for (TBvDictTable* refused : {clash.get(), otherKey.get(), noKey.get(), first.get()}) {
        SCOPED_TRACE(refused->TabLgName().toStdString());
        EXPECT_FALSE(v->CanContainTable(refused));
        const QString message =
            QStringLiteral("La tabella %1 non può far parte della vista automatica V_FS: la chiave primaria manca o "
                           "differisce, o un campo ha il nome di un campo di un'altra tabella.")
                .arg(refused->TabLgName());
        ExpectRaises<EBvPersaError>([&] { v->AddDictTable(refused); }, message);
        ExpectRaises<EBvPersaError>([&] { v->InserTBvDictTable(0, refused); }, message);
        // A refused table must leave no trace, neither in the count nor in the texts, whichever of
        // the two methods was tried.
        EXPECT_EQ(v->DictTableCount(), 2);
        EXPECT_EQ(memos(v.get()), before);
    }
    // Null raises the more general check's EPersaError; there is no table name to put into the
    // refusal message.
    EXPECT_THROW(v->AddDictTable(nullptr), EPersaError);
    EXPECT_THROW(v->InserTBvDictTable(0, nullptr), EPersaError);
    EXPECT_EQ(v->DictTableCount(), 2);
}

TEST_F(ExtDictAutoViews, ThreeTablesJoinOnTheKeyAndDeleteFromTheLast)
{
    auto a = table(QStringLiteral("A"), QStringLiteral("CODE"), {"CODE", "NAME"});
    auto b = table(QStringLiteral("B"), QStringLiteral("CODE"), {"CODE", "CITY"});
    auto c = table(QStringLiteral("C"), QStringLiteral("CODE"), {"CODE", "ZIP"});
    auto v = view(QStringLiteral("V_ABC"));
    for (TBvDictTable* t : {a.get(), b.get(), c.get()})
        v->AddDictTable(t);
    // Each later table is tied to the first one: A with B and A with C, with no condition between
    // B and C. As endsWith is used, nothing may follow the last condition.
    EXPECT_TRUE(v->AvOracleView().endsWith(
        QStringLiteral("WHERE \r\n    (A.CODE = B.CODE) AND \r\n    (A.CODE = C.CODE)\r\n")));
    const QString deletes = v->AvOracleTriggerDelete();
    // The trailing space in the searched text keeps a longer table name beginning with the same
    // letter from matching.
    const qsizetype fromC = deletes.indexOf(QStringLiteral("DELETE FROM C "));
    const qsizetype fromB = deletes.indexOf(QStringLiteral("DELETE FROM B "));
    const qsizetype fromA = deletes.indexOf(QStringLiteral("DELETE FROM A "));
    // The deletes run in the reverse of the order of adding. indexOf gives -1 for a missing
    // statement, so the chain also fails if any of the three is absent: a missing B, for example,
    // breaks fromC < fromB.
    EXPECT_TRUE(fromC >= 0 && fromC < fromB && fromB < fromA) << deletes.toStdString();
}

// A table of key fields alone has nothing to set: no UPDATE statement for
// it, and a trigger that does nothing when no table has anything to set.
TEST_F(ExtDictAutoViews, AnAllKeyTableGetsNoUpdateStatement)
{
    auto data = table(QStringLiteral("DATA"), QStringLiteral("CODE"), {"CODE", "NAME"});
    auto keys = table(QStringLiteral("KEYS"), QStringLiteral("CODE"), {"CODE"});
    auto more = table(QStringLiteral("MOREKEYS"), QStringLiteral("CODE"), {"CODE"});
    auto v = view(QStringLiteral("V_K"));
    v->AddDictTable(data.get());
    v->AddDictTable(keys.get());
    // The whole text is compared, so an extra statement for KEYS would show. CODE appears only in
    // the WHERE part, since key fields identify the row and are not set.
    EXPECT_EQ(v->AvOracleTriggerUpdate(),
              QStringLiteral("CREATE OR REPLACE TRIGGER V_K_UPDATE \r\nINSTEAD OF UPDATE ON V_K \r\n"
                             "REFERENCING NEW AS NEW OLD AS OLD \r\n \r\nBEGIN \r\n"
                             "  UPDATE DATA \r\n  SET\r\n    DATA.NAME = :new.NAME\r\n  WHERE\r\n"
                             "    (DATA.CODE = :new.CODE);\r\n\r\nEND V_K_UPDATE; \r\n"));
    // Leaving KEYS out of the update trigger must not leave it out of the insert trigger, where
    // its key field still has to be written.
    EXPECT_TRUE(v->AvOracleTriggerInsert().contains(QStringLiteral("  INSERT INTO KEYS (\r\n    KEYS.CODE\r\n")));

    auto k = view(QStringLiteral("V_KK"));
    k->AddDictTable(keys.get());
    k->AddDictTable(more.get());
    // A PL/SQL block needs at least one statement, so NULL; fills the body when no table has a
    // field to set.
    EXPECT_EQ(k->AvOracleTriggerUpdate(),
              QStringLiteral("CREATE OR REPLACE TRIGGER V_KK_UPDATE \r\nINSTEAD OF UPDATE ON V_KK \r\n"
                             "REFERENCING NEW AS NEW OLD AS OLD \r\n \r\nBEGIN \r\n  NULL;\r\n\r\nEND V_KK_UPDATE; \r\n"));
    EXPECT_FALSE(k->AvOracleTriggerUpdate().contains(QStringLiteral("SET")));
}

TEST_F(ExtDictAutoViews, TheNameGoesIntoTheTextsAsWrittenAndMustSuitSql)
{
    auto a = table(QStringLiteral("A"), QStringLiteral("CODE"), {"CODE", "NAME"});
    auto b = table(QStringLiteral("B"), QStringLiteral("CODE"), {"CODE", "CITY"});
    auto v = view(QStringLiteral("V_AB"));
    v->AddDictTable(a.get());
    v->AddDictTable(b.get());
    v->SetAvLgName(QStringLiteral("orders_v"));
    // The Id is the name in upper case, while the name itself keeps its case and goes into the
    // texts that way.
    EXPECT_EQ(v->Id(), QStringLiteral("ORDERS_V"));
    EXPECT_EQ(v->AvLgName(), QStringLiteral("orders_v"));
    for (const QString& text : memos(v.get())) {
        EXPECT_TRUE(text.contains(QStringLiteral("orders_v"))) << text.toStdString();
        // The old name must be gone from each text, which shows that renaming regenerates all four
        // and not just the view.
        EXPECT_FALSE(text.contains(QStringLiteral("V_AB"))) << text.toStdString();
    }
    EXPECT_TRUE(v->AvOracleTriggerInsert().startsWith(QStringLiteral("CREATE OR REPLACE TRIGGER orders_v_INSERT \r\n")));

    const QStringList before = memos(v.get());
    // The refused names have a hyphen, no characters at all, a leading digit, and a quote with
    // spaces. After each one the name, the Id and the texts must still be those of orders_v.
    for (const char* bad : {"orders-v", "", "1V", "V'; DROP TABLE A"}) {
        SCOPED_TRACE(bad);
        ExpectRaises<EBvPersaError>([&] { v->SetAvLgName(QLatin1String(bad)); },
                                    QStringLiteral("Il nome della vista logica %1 non è accettato.").arg(QLatin1String(bad)));
        EXPECT_EQ(v->AvLgName(), QStringLiteral("orders_v"));
        EXPECT_EQ(v->Id(), QStringLiteral("ORDERS_V"));
        EXPECT_EQ(memos(v.get()), before);
    }
    EXPECT_EQ(v->Caption(), QStringLiteral("orders_v|"));
}

// A failed generation changes none of the four texts, nor the name.
TEST_F(ExtDictAutoViews, TheFourTextsChangeTogetherOrNotAtAll)
{
    auto a = table(QStringLiteral("A"), QStringLiteral("CODE"), {"CODE", "NAME"});
    auto b = table(QStringLiteral("B"), QStringLiteral("CODE"), {"CODE", "CITY"});
    auto v = view(QStringLiteral("V_AB"));
    v->AddDictTable(a.get());
    v->AddDictTable(b.get());
    const QStringList before = memos(v.get());

    // The view's text could be made again with A's new field, the update
    // trigger's could not: B has lost its key.
    addField(a.get(), QStringLiteral("EXTRA"));
    b->DeleteDictIndex(0);
    ExpectRaises<Exception>([&] { v->UpdateSQL(); },
                            QStringLiteral("Impossibile ricavare l'elenco dei campi della PK: la PK non è definita"));
    EXPECT_EQ(memos(v.get()), before);
    // EXTRA would appear here if the new view text had been put in place before the update trigger
    // failed.
    EXPECT_FALSE(v->AvOracleView().contains(QStringLiteral("EXTRA")));

    // The leading table loses its key: no text can be made.
    a->DeleteDictIndex(0);
    // The rename has to generate the texts before it is final, so a failure there must also bring
    // back or keep the old name.
    ExpectRaises<Exception>([&] { v->SetAvLgName(QStringLiteral("V_NEW")); },
                            QStringLiteral("Impossibile ricavare l'elenco dei campi della PK: la PK non è definita"));
    EXPECT_EQ(v->AvLgName(), QStringLiteral("V_AB"));
    EXPECT_EQ(memos(v.get()), before);
    EXPECT_THROW(v->UpdateSQL(), Exception);
    EXPECT_EQ(memos(v.get()), before);

    // A name that cannot go into SQL, in a table read unchecked.
    auto c = table(QStringLiteral("C"), QStringLiteral("CODE"), {"CODE", "ZIP"});
    // Writing the value directly gets a name with a space into the field, as a read would. Index 1
    // is ZIP, since fields count from 0 and CODE comes first.
    c->GeTBvDictFields(1)->_FldLgName->SetValue(QStringLiteral("ZIP CODE"));
    auto d = table(QStringLiteral("D"), QStringLiteral("CODE"), {"CODE", "CITY"});
    auto w = view(QStringLiteral("V_BC"));
    w->AddDictTable(d.get());
    // The keys match and no field name repeats, so C passes admission and fails only in the
    // generation. The view must then drop it again: the count returns to 1 and the texts stay
    // empty.
    ExpectRaises<EBvPersaError>(
        [&] { w->AddDictTable(c.get()); },
        QStringLiteral("Il nome ZIP CODE non è accettato nel codice SQL della vista automatica V_BC."));
    EXPECT_EQ(w->DictTableCount(), 1);
    EXPECT_TRUE(allEmpty(memos(w.get())));
}

// Reading a view makes no text again: a view whose table lost its key since
// reads with its stored texts.
TEST_F(ExtDictAutoViews, AStoredViewReadsAsItWasStored)
{
    auto a = table(QStringLiteral("A"), QStringLiteral("CODE"), {"CODE", "NAME"});
    auto b = table(QStringLiteral("B"), QStringLiteral("CODE"), {"CODE", "CITY"});
    QStringList stored;
    {
        auto v = view(QStringLiteral("V_AB"));
        v->AddDictTable(a.get());
        v->AddDictTable(b.get());
        v->Store(TPersaConflictAction::caFail);
        stored = memos(v.get());
    }
    // The key is removed only after the view was stored, so the stored texts describe a key that A
    // no longer has.
    a->DeleteDictIndex(0);
    a->Store(TPersaConflictAction::caFail);
    // The handles are dropped before the store is reopened, so the read below does not lean on
    // tables still held here.
    a.reset();
    b.reset();
    reopenStore();
    TPersaObjectPtr<TBvPersaObject> read(TBvPersaObject::Retrieve(TBvDictAutoView::ClassInfo(), QStringLiteral("V_AB"),
                                                                  false, false, connector.get()));
    ASSERT_TRUE(read);
    auto* v = static_cast<TBvDictAutoView*>(read.get());
    EXPECT_EQ(v->DictTableCount(), 2);
    EXPECT_EQ(memos(v), stored);
    // The failure proves that the table really came back without its key, so the equal texts above
    // can only be the stored ones.
    EXPECT_THROW(v->UpdateSQL(), Exception);
    EXPECT_EQ(memos(v), stored);
}

TEST_F(ExtDictAutoViews, HelpNumbersModulesAndStoredNames)
{
    auto a = table(QStringLiteral("A"), QStringLiteral("CODE"), {"CODE", "NAME"});
    auto b = table(QStringLiteral("B"), QStringLiteral("CODE"), {"CODE", "CITY"});
    auto first = view(QStringLiteral("V_ONE"));
    first->AddDictTable(a.get());
    first->AddDictTable(b.get());
    // With no numbered view in the store the last number is 0, and the first view still gets
    // 999400001, not 1.
    EXPECT_EQ(TBvDictAutoView::GetLastIDHelp(connector.get()), 0);
    first->CalcIdHelp();
    EXPECT_EQ(first->Id_Help(), 999400001);
    first->Store(TPersaConflictAction::caFail);
    auto second = view(QStringLiteral("V_TWO"));
    second->CalcIdHelp();
    EXPECT_EQ(second->Id_Help(), 999400002);
    // Calculating again before the store must not use up another number: V_TWO keeps 999400002.
    second->CalcIdHelp();
    EXPECT_EQ(second->Id_Help(), 999400002);
    second->Store(TPersaConflictAction::caFail);

    EXPECT_FALSE(first->InModule());
    TPersaObjectPtr<TBvDictModule> module(TPersaObject::Create<TBvDictModule>(connector.get()));
    module->SetName(QStringLiteral("SALES"));
    // The result is the object's position among the module's views, so the order of adding
    // decides: V_TWO gets 0 and V_ONE gets 1.
    EXPECT_EQ(module->AddDictionaryObject(second.get()), 0);
    EXPECT_EQ(module->AddDictionaryObject(first.get()), 1);
    EXPECT_EQ(module->GetAutoViews(0), first.get());
    module->Store(TPersaConflictAction::caFail);
    EXPECT_TRUE(first->InModule());

    // Renamed onto the other stored view: refused, its file untouched.
    const QString file = root + QStringLiteral("AUTOVIEWS/TDictAutoView.V_ONE.1.xml");
    const QByteArray stored = bytesOf(file);
    ASSERT_FALSE(stored.isEmpty());
    // The name differs from V_ONE in case only, but the Id is in upper case, so both views would
    // have the same Id and the store must refuse.
    second->SetAvLgName(QStringLiteral("v_one"));
    EXPECT_THROW(second->Store(TPersaConflictAction::caFail), EBvPersaError);
    EXPECT_EQ(bytesOf(file), stored);
}

} // namespace
