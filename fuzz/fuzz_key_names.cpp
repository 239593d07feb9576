// The key-names file as a loose file.
#include "FuzzFiles.h"
#include "shell/FileManager.h"
#include "shell/Input.h"
#include "shell/Settings.h"

// Writes each input as the key scan-code file, sets the file manager flag to 0 and reinitialises
// it, then loads the key scan codes.
bool fuzz::SetUpTarget()
{
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::BeginInput(data, size);
    fuzz::SetFile("Data/Misc/KeyScanCodes.obj", data, size);
    g_bFileManager = 0;
    g_FileManager.Init();
    LoadKeyScanCodes();
    return 0;
}
