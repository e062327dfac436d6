#pragma once

// Base of the connection components: a component that is connected or not,
// with a login-prompt flag. Descendants open and close the real connection.

#include "Component.h"

class TCustomConnection : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomConnection(TComponent* owner = nullptr);
    ~TCustomConnection() override;

    bool Connected() { return GetConnected(); }
    // Nothing when the state is already the one asked for.
    void SetConnected(bool value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool value) { FLoginPrompt = value; }

protected:
    virtual bool GetConnected();
    virtual void DoConnect();
    virtual void DoDisconnect();

private:
    bool FConnected = false;
    bool FLoginPrompt = false;
};
