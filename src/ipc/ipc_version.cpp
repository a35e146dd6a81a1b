namespace qoripc {

// Version of the IPC library, also readable from the shared object.
const char* ipcVersion()
{
    return "1.0.0";
}

} // namespace qoripc
