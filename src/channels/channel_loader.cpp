// Loading of the channel configuration at start-up.
#include "channels/channel_table.h"

ChannelTable gChannelTable;
ConnectionList gConnectionList;
ChannelLoaderState gChannelLoaderState;

// Not built yet: no configuration is read.
int32_t LoadChannelTable(const char*, const char*, ChannelTable**) {
    return 1;
}

char* NextListToken(char*, ListCursor*) {
    return nullptr;
}
