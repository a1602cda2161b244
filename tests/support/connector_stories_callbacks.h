#pragma once

#include "stories/connectors/connector_stories.h"

namespace tessaly::testing {

// Drops every screen callback the connector stories were given, so that no test answers for the
// next one.
inline void forgetConnectorStoriesCallbacks()
{
    ConnectorStories::onRequestChooseVault = nullptr;
    ConnectorStories::onNotAPartnerError = nullptr;
    ConnectorStories::onRequestAccountNameForAutoImport = nullptr;
    ConnectorStories::onImportDataError = nullptr;
    ConnectorStories::onAccountCreationError = nullptr;
    ConnectorStories::onImportedPasswordNotStored = nullptr;
    ConnectorStories::onAccountCreationSuccess = nullptr;
    ConnectorStories::onGoToCreateConnectorAccount = nullptr;
    ConnectorStories::onConnectError = nullptr;
    ConnectorStories::onLinkStoryError = nullptr;
}

}  // namespace tessaly::testing
