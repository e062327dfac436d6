/*
 * Publishes the LoginPrompt property in the class information and keeps a connected flag.
 * SetConnected compares the wanted state with GetConnected and calls DoConnect or DoDisconnect,
 * which here do no more than set that flag.
 */
#include "CustomConnection.h"

#include "Reflection.h"

const TClassInfo& TCustomConnection::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCustomConnection>("TCustomConnection")
                                     .Parent<TComponent>()
                                     .Factory<TComponent*>()
                                     .Property("LoginPrompt", &TCustomConnection::LoginPrompt,
                                               &TCustomConnection::SetLoginPrompt)
                                     .Default(false));
    return info;
}

TCustomConnection::TCustomConnection(TComponent* owner) : TComponent(owner) {}

TCustomConnection::~TCustomConnection() = default;

void TCustomConnection::SetConnected(bool value)
{
    // Asks the virtual GetConnected rather than FConnected, so a descendant's own state decides.
    if (value == GetConnected())
        return;
    if (value)
        DoConnect();
    else
        DoDisconnect();
}

bool TCustomConnection::GetConnected()
{
    return FConnected;
}

void TCustomConnection::DoConnect()
{
    FConnected = true;
}

void TCustomConnection::DoDisconnect()
{
    FConnected = false;
}
