#pragma once

#include "QelIntf.h"
#include "QelTree.h"
#include "QelTypes.h"
#include "ZoppoMetadata.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TZModels;
class TZViews;
class TZLayouts;
class TZTreeViewNode;

// A user-facing metadata object: one YAML file of the views folder.
class TZView : public TZMetadata
{
    TAVORIN_CLASS_INFO
public:
    // Every view's resource URI is "metadata://View/<name>".
    QString GetClassNameForResourceURI() const override { return QStringLiteral("View"); }

    TZViews* Catalog() const;
    QString DisplayLabel() { return GetDisplayLabel(); }
    QString ImageName() { return GetImageName(); }
    QString DefaultImageName() { return GetDefaultImageName(); }
    QString ControllerType();

protected:
    virtual QString GetDisplayLabel();
    virtual QString GetImageName();
    virtual QString GetDefaultImageName();
};
using TZViewClass = const TClassInfo*;

// The stored arrangement of a data view's form or grid.
class TZLayout : public TZMetadata
{
    TAVORIN_CLASS_INFO
public:
    TZLayouts* Layouts() const;
    // The persistent name ends in "_Form" / "_Grid", ignoring case.
    bool IsFormLayout() const;
    bool IsGridLayout() const;

private:
    friend class TZLayouts;
    TZLayouts* FLayouts = nullptr;
};
using TZLayoutClass = const TClassInfo*;

// Nodes that hold tree-view entries; folders count as entries.
class IZTreeViewNodes : public virtual IQelInterface
{
public:
    virtual int TreeViewNodeCount() = 0;
    // nil outside the entries.
    virtual TZTreeViewNode* TreeViewNodes(int I) = 0;
};

// A view that arranges other views in folders, as an application menu.
class TZTreeView : public TZView, public IZTreeViewNodes
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    TObject* AsObject() override { return this; }
    int TreeViewNodeCount() override;
    TZTreeViewNode* TreeViewNodes(int I) override;
};

// One entry of a tree view; its value names the view it opens.
class TZTreeViewNode : public TQelNode, public IZTreeViewNodes
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    TObject* AsObject() override { return this; }
    int TreeViewNodeCount() override;
    TZTreeViewNode* TreeViewNodes(int I) override;

    virtual TZView* FindView(TZViews* AViews);
    // The view's access-control URI, "/" and the entry's "ACName" (else
    // "ResourceName"); empty when the entry names none.
    QString GetACURI(TZView* AView);
};

// A folder of entries: it opens no view.
class TZTreeViewFolder : public TZTreeViewNode
{
    TAVORIN_CLASS_INFO
public:
    TZView* FindView(TZViews* AViews) override;
    bool IsInitiallyCollapsed();
};

// Makes a view on demand from a node ("Build <id>"); concrete builders live
// outside the library.
class TZViewBuilder : public TZMetadata
{
    TAVORIN_CLASS_INFO
public:
    // The base keeps the arguments and builds nothing.
    virtual TZView* BuildView(TZViews* AViews, const QString& APersistentName, TQelNode* ANode);

protected:
    TZViews* FViews = nullptr;
    QString FPersistentName;
    TQelNode* FNode = nullptr;
};
using TZViewBuilderClass = const TClassInfo*;

class TZViewRegistry : public TZMetadataRegistry
{
public:
    TZViewClass GetClass(const QString& AId1, const QString& AId2) const
    {
        return TZMetadataRegistry::GetClass(AId1, AId2);
    }
    using TZMetadataRegistry::GetClass;
    // Whether the process-wide registry exists.
    static bool HasInstance();

protected:
    void BeforeRegisterClass(const QString& AId, TQelClassRef AClass) override;
};

class TZLayoutRegistry : public TZMetadataRegistry
{
public:
    TZLayoutClass GetClass(const QString& AId1, const QString& AId2) const
    {
        return TZMetadataRegistry::GetClass(AId1, AId2);
    }
    using TZMetadataRegistry::GetClass;

protected:
    void BeforeRegisterClass(const QString& AId, TQelClassRef AClass) override;
};

class TZViewBuilderRegistry : public TQelRegistry
{
public:
    TZViewBuilderClass GetClass(const QString& AId) const { return TQelRegistry::GetClass(AId); }
};

class TZViewBuilderFactory : public TQelFactory
{
public:
    explicit TZViewBuilderFactory(TQelRegistry* ARegistry) : TQelFactory(ARegistry) {}
    // The caller owns the builder.
    TZViewBuilder* CreateObject(const QString& AId);

protected:
    QString FactoryClassName() const override { return QStringLiteral("TZViewBuilderFactory"); }
};

// The catalog of the layouts folder inside the views folder.
class TZLayouts : public TZMetadataCatalog
{
public:
    int LayoutCount() const { return ObjectCount(); }
    TZLayout* Layouts(int I);
    TZLayout* FindLayout(const QString& AName);
    TZLayout* LayoutByName(const QString& AName);
    TZLayout* FindLayoutByNode(TQelNode* ANode);
    TZLayout* LayoutByNode(TQelNode* ANode);

protected:
    void SetupObject(TZMetadata* AObject) override;
    TZMetadataClass GetObjectClassType() const override;
    TZMetadataRegistry* GetMetadataRegistry() const override;
};

// The catalog of the views folder, over a models catalog it does not own.
class TZViews : public TZMetadataCatalog
{
public:
    explicit TZViews(TZModels* AModels);
    ~TZViews() override;

    TZModels* Models() const { return FModels; }
    TZLayouts* Layouts();
    // Also points the layouts catalog at the "Layouts" folder inside.
    void SetPath(const QString& AValue) override;
    void Open() override;
    void Close() override;

    int ViewCount() const { return ObjectCount(); }
    TZView* Views(int I);
    TZView* FindView(const QString& AName);
    TZView* ViewByName(const QString& AName);
    TZView* ViewByName(const QStringList& ANames);
    // A node whose value is "Build <id>" gets a view made by that builder;
    // any other node is looked up as the catalog does. Built views stay
    // with the catalog until it is closed.
    TZView* FindViewByNode(TQelNode* ANode);
    TZView* ViewByNode(TQelNode* ANode);

protected:
    TZMetadataClass GetObjectClassType() const override;
    TZMetadataRegistry* GetMetadataRegistry() const override;

private:
    TZModels* FModels;
    std::unique_ptr<TZLayouts> FLayouts;
    std::vector<std::unique_ptr<TZView>> FBuiltViews;
};

TZViewRegistry* ViewRegistry();
TZLayoutRegistry* LayoutRegistry();
TZViewBuilderRegistry* ViewBuilderRegistry();
TZViewBuilderFactory* ViewBuilderFactory();
void RegisterZoppoMetadataViews();
void UnregisterZoppoMetadataViews();
