// The selection base has its record in the program's class model, so that
// its metadata comes from the model and not from its first construction.

#include "PersaMetadata.h"
#include "PersaStreamable.h"

#include <gtest/gtest.h>

namespace {

TEST(LeftOutPiecesCVFLib, TheClassModelHoldsTheSelectionBase)
{
    // Read the embedded model afresh: the global one may have been
    // completed by objects made in other tests of this program.
    TPersaResourceStream stream(QStringLiteral("PersaObjects.Model"));
    TPersaClassMetadatas classes;
    stream.ReadObject(&classes, nullptr);
    TPersaClassMetadata* base = classes.Find(QStringLiteral("TPzPersaObject"));
    ASSERT_NE(base, nullptr);
    TPersaClassMetadata* select = classes.Find(QStringLiteral("TPzSelectObject"));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->ParentName(), QStringLiteral("TPzPersaObject"));
    EXPECT_EQ(select->Persistence(), TPersaPersistence::peEmbedded);
    EXPECT_TRUE(select->StorageName().isEmpty());
    // No attributes of its own: Description and UpdateTimeStamp come from
    // the parent's record.
    EXPECT_EQ(select->AttributeMetadatas()->Count(), 0);
    EXPECT_EQ(base->AttributeMetadatas()->Count(), 2);
}

} // namespace
