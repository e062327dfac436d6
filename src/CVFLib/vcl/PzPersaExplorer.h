#pragma once

// The component library's object explorer: a dictionary-aware detail data
// set, the library's record grid and auto-layout panel as editors, custom
// query nodes hung under the objects of a class, a node filter and a
// read-only switch.

#include "PersaExplorer.h"

#include "PersaPresentation.h"

#include <functional>
#include <memory>
#include <vector>

class TPersaQuery;
class TPzPersaExposer;
class TPzXDBMultiEdit;
class TPzXDbGrid;

using TGetMasterObjectEvent = std::function<TPersaObject*(TPersaQuery* persaQuery, QString& nodeCaption)>;

// A query whose results hang under every object of a class.
class TPzPersaQueryInfo : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TPzPersaQueryInfo(TPersaQuery* query, const QString& objectClassName) :
        FPersaQuery(query), FObjectClassName(objectClassName)
    {
    }
    TPersaQuery* PersaQuery() const { return FPersaQuery; }
    const QString& ObjectClassName() const { return FObjectClassName; }
    int Position() const { return FPosition; }
    void SetPosition(int value) { FPosition = value; }

private:
    TPersaQuery* FPersaQuery;
    QString FObjectClassName;
    int FPosition = -1;
};

class TPzPersaExplorerContentEditor : public TPersaExplorerContentEditor
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzPersaExplorerContentEditor(TComponent* owner);
    TDBGrid* CreateGrid() override;
};

class TPzPersaExplorer : public TPersaExplorer
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzPersaExplorer(TComponent* owner);
    ~TPzPersaExplorer() override;
    void Initialize() override;

    TPersaExposerFieldOptions ExposerFieldOptions() const { return FExposerFieldOptions; }
    void SetExposerFieldOptions(TPersaExposerFieldOptions value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool GetDictionaryAttributes() const { return FGetDictionaryAttributes; }
    void SetGetDictionaryAttributes(bool value);
    const QString& FormLayoutName() const { return FFormLayoutName; }
    void SetFormLayoutName(const QString& value);
    const QString& GridLayoutName() const { return FGridLayoutName; }
    void SetGridLayoutName(const QString& value);
    bool Limited() const { return FLimited; }
    void SetLimited(bool value);
    const TPersaLimitObjectsEvent& OnLimit() const { return FOnLimit; }
    void SetOnLimit(TPersaLimitObjectsEvent value);
    // Outside design the library's no-borders switch makes it bsNone.
    void SetBorderStyle(TBorderStyle value) override;

    TGetMasterObjectEvent OnGetMasterObject;

    // The query's results appear as a container node under every object
    // of the named class, after its containers. The query stays the caller's.
    void AddCustomNode(const QString& masterObjectClassName, TPersaQuery* persaQuery);
    // The event's object and caption; nullptr and an empty caption without it.
    TPersaObject* GetMasterObject(TPersaQuery* persaQuery, QString& nodeCaption, int& imageIndex);

    TPzXDBMultiEdit* ObjectEditor() const { return FObjectEditorPanel; }
    TPzXDbGrid* ContentEditor() const { return FContentGrid; }

protected:
    TTreeNode* AddNode(TPersaExplorerNodeType nodeType, TTreeNode* parent, const QString& name, TObject* object,
                       const QString& value) override;
    void DoChangeNode(TTreeNode* node) override;
    TPersaExplorerContentEditor* CreateContentEditor(TComponent* owner, TDataSource* dataSource) override;
    TPersaExposer* CreateObjectExposer() override;
    TTreeNode* CreateNode(TTreeNodes* nodes, TTreeNode* parent, TPersaExplorerNodeData* nodeData) override;
    TControl* CreateObjectEditor(TComponent* owner, TDataSource* dataSource) override;
    TCustomTreeView* CreateTreeView(TComponent* owner) override;
    QString GetNodeText(TPersaExplorerNodeData* nodeData) override;
    bool IncludeNode(TPersaExplorerNodeData* nodeData) override;
    int GetContainerCount(TPersaObject* object) override;
    TObject* GetContainer(TPersaObject* object, int index) override;
    void SetupContentEditor() override {}
    void Resize() override;
    int TreeShare() const override { return 4; }

private:
    TPzPersaExposer* PzExposer() const;
    void ApplyDictionaryAttributes();

    TPzXDbGrid* FContentGrid = nullptr;
    TPzXDBMultiEdit* FObjectEditorPanel = nullptr;
    bool FReadOnly = false;
    bool FGetDictionaryAttributes = true;
    TPersaExposerFieldOptions FExposerFieldOptions{TPersaExposerFieldOption::foObjects,
                                                   TPersaExposerFieldOption::foThorough};
    QString FGridLayoutName;
    QString FFormLayoutName;
    bool FLimited = false;
    TPersaLimitObjectsEvent FOnLimit;
    std::vector<std::unique_ptr<TPzPersaQueryInfo>> FPersaQueryList;
};
