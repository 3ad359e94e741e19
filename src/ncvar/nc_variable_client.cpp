// The NC variable client.
#include "ncvar/nc_variable_client.h"

NcVariableClient::~NcVariableClient() = default;
