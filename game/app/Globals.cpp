/*
 * Defines the process-wide variables that the game's screens, panels and bridge share, gives them
 * their load-time values and makes them readable by name. The reset function assigns the same
 * values again by hand and then resets the bridge's globals, so each start value is written in two
 * places that have to agree. The registration at the end runs during static initialisation and
 * hands over getters instead of values, so a later dump reads what a variable holds at that
 * moment.
 */
#include "app/Globals.h"

#include "bridge/BridgeGlobals.h"
#include "engine/core/Globals.h"

// Holds 10 only until the launch replaces it with the stored language id or with 13.
int LanguageID = 10;
bool isIphone = false;
bool isIphone5 = false;
bool isIphone6 = false;
int I5_Height = 0;
int I5_Width = 0;
float BtnScaleY = 1.0f;
float GlobalSizeX = 0;
float GlobalSizeY = 0;
engine::Size My_ScreenSize;

int music = 1;
int effects = 1;

int Introductionlevel = 0;
int Which_level = 0;
int WhichLevel = 0;
int WhichPhase = 0;
int waitressview = 0;
int NoOfStar = 0;
bool isLevlCompleted = false;

bool popupopen = false;
bool isSubView = false;
bool ispaintviewopen = false;
bool ispaintcomplete = false;

int isviewcomplete[10] = {};
bool IsMilkDrunk = false;
bool IsMealEaten = false;
bool IsJuiceDrunk = false;
bool IsFeedingComplete = false;
bool IsPoemRead = false;
bool IsTeethCleaned = false;
bool IsBabySlept = false;
int Selected_Image = 1;

void ResetGameGlobals() {
  LanguageID = 10;
  isIphone = isIphone5 = isIphone6 = false;
  I5_Height = I5_Width = 0;
  BtnScaleY = 1.0f;
  GlobalSizeX = GlobalSizeY = 0;
  My_ScreenSize = {};
  music = effects = 1;
  Introductionlevel = Which_level = WhichLevel = WhichPhase = waitressview = NoOfStar = 0;
  isLevlCompleted = false;
  popupopen = isSubView = ispaintviewopen = ispaintcomplete = false;
  for (int& v : isviewcomplete) v = 0;
  IsMilkDrunk = IsMealEaten = IsJuiceDrunk = IsFeedingComplete = false;
  IsPoemRead = IsTeethCleaned = IsBabySlept = false;
  Selected_Image = 1;
  ResetBridgeGlobals();
}

namespace {
// Dumps and `expect global` read the globals by name.
const bool kRegistered = [] {
  using nlohmann::json;
  // The getter captures the variable's address, which stays valid because these globals live as
  // long as the process. A new global needs its own entry below to be found by name.
  auto reg = [](const char* name, auto* var) { engine::registerGlobal(name, [var] { return json(*var); }); };
  reg("LanguageID", &LanguageID);
  reg("isIphone", &isIphone);
  reg("isIphone5", &isIphone5);
  reg("isIphone6", &isIphone6);
  reg("I5_Height", &I5_Height);
  reg("I5_Width", &I5_Width);
  reg("BtnScaleY", &BtnScaleY);
  reg("GlobalSizeX", &GlobalSizeX);
  reg("GlobalSizeY", &GlobalSizeY);
  engine::registerGlobal("My_ScreenSize", [] { return json::array({My_ScreenSize.width, My_ScreenSize.height}); });
  reg("music", &music);
  reg("effects", &effects);
  reg("Introductionlevel", &Introductionlevel);
  reg("Which_level", &Which_level);
  reg("WhichLevel", &WhichLevel);
  reg("WhichPhase", &WhichPhase);
  reg("waitressview", &waitressview);
  reg("NoOfStar", &NoOfStar);
  reg("isLevlCompleted", &isLevlCompleted);
  reg("popupopen", &popupopen);
  reg("isSubView", &isSubView);
  reg("ispaintviewopen", &ispaintviewopen);
  reg("ispaintcomplete", &ispaintcomplete);
  // Copied into a vector to dump as an array of ten numbers. The 10 repeats the declared size and
  // must change with it, while the loop in the reset follows the size by itself.
  engine::registerGlobal("isviewcomplete", [] { return json(std::vector<int>(isviewcomplete, isviewcomplete + 10)); });
  reg("IsMilkDrunk", &IsMilkDrunk);
  reg("IsMealEaten", &IsMealEaten);
  reg("IsJuiceDrunk", &IsJuiceDrunk);
  reg("IsFeedingComplete", &IsFeedingComplete);
  reg("IsPoemRead", &IsPoemRead);
  reg("IsTeethCleaned", &IsTeethCleaned);
  reg("IsBabySlept", &IsBabySlept);
  reg("Selected_Image", &Selected_Image);
  return true;
}();
}  // namespace
