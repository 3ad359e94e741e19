// Client of the NC variable service: answers whether channel n of an NC is assigned, keeping one
// bound connection from one question to the next.
#pragma once

#include <cstdint>

#include "platform/com.h"

class NcVariableClient {
  public:
    NcVariableClient() = default;
    NcVariableClient(const NcVariableClient&) = delete;
    NcVariableClient& operator=(const NcVariableClient&) = delete;
    virtual ~NcVariableClient();

    // 1 when the channel of the named machine (empty: the default NC) is assigned, else 0.
    int32_t IsChannelAssigned(int16_t channel, BSTR machineName);
    // 1 when a service is bound for the name.
    int32_t Connect(BSTR machineName);
    // 0 on success; -1 no service; -2 bad qualities; else the HRESULT of ReadVariables.
    int32_t ReadVariable(BSTR path, VARIANT* values, BSTR machineName);
    void ReadMaxChannelCount();
    // Takes the first element of an array of VARIANT or of VT_I2; clears the variant.
    int32_t FirstElementAsInt16(VARIANT variant, int16_t* out);

    platform::ComPtr<NcVariableService> Service;  // null while not connected
    platform::UniqueBstr MachineName;             // of the current or last successful connection
    int16_t MaxChannelCount = 0;                  // 0 until the first successful connection
};
