#pragma once

#include <memory>

class IBaasClient;

// The process-wide client. Until one is installed, the first use creates the embedded
// store under the application's data folder.
IBaasClient &baasClient();
// Replaces the shared client (a real service client, or a test's own store).
void setBaasClient(std::unique_ptr<IBaasClient> client);

// The launch set-up: local datastore on, the built-in application id and client key, and
// the default access list: everyone reads, only the creating user writes.
void startBaasClient(IBaasClient &client);
