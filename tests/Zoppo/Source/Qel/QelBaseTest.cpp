/*
 * Checks the registry of classes, the factory that creates objects from it, the unwrapping of
 * translatable texts and the notification of observers. The registry maps ids to class-info
 * pointers, and the factory looks an id up there and calls the creator held by the class info. The
 * two local classes exist only to supply two distinct class infos. The observers write to a shared
 * list, which makes the order of calls visible.
 */
#include "QelLocalization.h"
#include "QelObserverIntf.h"
#include "QelTypes.h"

#include <gtest/gtest.h>

namespace {

class Sample : public TObject
{
    TAVORIN_CLASS_INFO
};

const TClassInfo& Sample::ClassInfo()
{
    // Built once, on first use, so its address stays the same; the registry tests compare these
    // addresses. The lambda is what the factory ends up calling.
    static const TClassInfo info(QStringLiteral("TSample"), &TObject::ClassInfo(), [] { return new Sample; });
    return info;
}

class Other : public TObject
{
    TAVORIN_CLASS_INFO
};

const TClassInfo& Other::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TOther"), &TObject::ClassInfo(), [] { return new Other; });
    return info;
}

} // namespace

TEST(QelRegistry, LooksUpIdsIgnoringCaseAndKeepsTheFirstOfTwoEqualIds)
{
    TQelRegistry registry;
    registry.RegisterClass(QStringLiteral("MyClass"), &Sample::ClassInfo());
    EXPECT_EQ(registry.GetClass(QStringLiteral("MYCLASS")), &Sample::ClassInfo());
    EXPECT_TRUE(registry.HasClass(QStringLiteral("myclass")));
    // The id differs only in case, so it counts as taken even though the class is another one, and
    // the first registration stays.
    EXPECT_THROW(registry.RegisterClass(QStringLiteral("MYclass"), &Other::ClassInfo()), EListError);
    EXPECT_EQ(registry.FindClass(QStringLiteral("MyClass")), &Sample::ClassInfo());
    EXPECT_EQ(registry.FindClassId(&Sample::ClassInfo()), QStringLiteral("MyClass"));
    EXPECT_EQ(registry.GetClassIds(), QStringList{QStringLiteral("MyClass")});

    // Removing an unknown id does nothing, while an empty id is refused as a programming error.
    registry.UnregisterClass(QStringLiteral("Missing"));
    EXPECT_THROW(registry.UnregisterClass(QString()), EAssertionFailed);
    registry.UnregisterClass(QStringLiteral("MYCLASS"));
    EXPECT_FALSE(registry.HasClass(QStringLiteral("MyClass")));
    try {
        registry.GetClass(QStringLiteral("MyClass"));
        FAIL();
    } catch (const EQelError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Class MyClass not found."));
    }
}

TEST(QelFactory, CreatesRegisteredClassesAndRejectsEmptyReferences)
{
    TQelRegistry registry;
    registry.RegisterClass(QStringLiteral("Sample"), &Sample::ClassInfo());
    // The registry accepts a null reference; the error comes only when the factory is asked to
    // create from it.
    registry.RegisterClass(QStringLiteral("Nothing"), nullptr);
    TQelFactory factory(&registry);
    // The caller owns the created object.
    std::unique_ptr<TObject> object(factory.CreateObject(QStringLiteral("SAMPLE")));
    EXPECT_EQ(object->ClassName(), QStringLiteral("TSample"));
    try {
        factory.CreateObject(QStringLiteral("Nothing"));
        FAIL();
    } catch (const EQelError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TQelFactory: Unknown class \"Nothing\"."));
    }
    EXPECT_THROW(factory.CreateObject(QStringLiteral("Missing")), EQelError);
    EXPECT_THROW(TQelFactory(nullptr), EAssertionFailed);
}

TEST(QelLocalization, TranslateTextStripsTheWrapper)
{
    EXPECT_EQ(TranslateText(QStringLiteral("_(Hello)")), QStringLiteral("Hello"));
    EXPECT_EQ(TranslateText(QString()), QString());
    // Without the closing bracket the text is no wrapper and comes back unchanged.
    EXPECT_EQ(TranslateText(QStringLiteral("_(Hello")), QStringLiteral("_(Hello"));
    EXPECT_EQ(TranslateText(QStringLiteral("Plain")), QStringLiteral("Plain"));
}

namespace {

// Prefixes the context with its own name, so entries from several recorders can share one list.
class Recorder : public TQelSubjectAndObserver
{
public:
    explicit Recorder(QStringList* log, QString name) : FLog(log), FName(std::move(name)) {}
    void UpdateObserver(IQelSubject*, const QString& AContext) override { FLog->append(FName + u':' + AContext); }

private:
    QStringList* FLog;
    QString FName;
};

} // namespace

TEST(QelSubjectAndObserver, NotifiesEachObserverOnceLatestFirst)
{
    QStringList log;
    TQelSubjectAndObserver subject;
    Recorder first(&log, QStringLiteral("first")), second(&log, QStringLiteral("second"));
    subject.AttachObserver(&first);
    // The second attach adds nothing: first appears once in the log. The null observer below is
    // ignored as well.
    subject.AttachObserver(&first);
    subject.AttachObserver(&second);
    subject.AttachObserver(nullptr);
    subject.NotifyObservers(QStringLiteral("ObjectAdded\tx"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("second:ObjectAdded\tx"), QStringLiteral("first:ObjectAdded\tx")}));
    subject.DetachObserver(&second);
    log.clear();
    subject.NotifyObservers(QStringLiteral("c"));
    EXPECT_EQ(log, QStringList{QStringLiteral("first:c")});
}
