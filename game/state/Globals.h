#pragma once
// The game's shared state: process-wide, never persisted. Each global is written once, in the
// list below (type, name, value at load); the declarations here and the definitions, the reset
// and the dump registration in Globals.cpp are all made from it, so a new global is added in one
// place and the reset can never miss it.
#include <array>

#include "engine/core/Types.h"

class HintAnimation;
class ParticleSetup;
class SettingPanel;

// Entries 1 bottle, 2 juice, 3 meal: 1 = prepared in a nanny sub-scene and waiting to be fed.
using NannyViewFlags = std::array<int, 10>;
// The truck wash's ring layers, slots 1 to 9 (slot 0 stays empty).
using WashHints = std::array<HintAnimation*, 10>;
// The truck repair's twenty ring hints, slots 0 to 19.
using RepairHintTable = std::array<HintAnimation*, 20>;

// The level globals, each with what it counts and who writes it:
//   Introductionlevel  the level introduced or played, 1 to 27 (0: the job list); level tiles, panels, restaurant HUD
//   Which_level        the nanny, fire or workshop scene's PanelCode for the settings panel; the panel scene base
//   WhichLevel         the fashion-model scene, 1 to 11, for its panel; each fashion-model scene
//   WhichPhase         the restaurant level's phase (the HUD's mode, the best-stars key); the restaurant base
//   waitressview       the restaurant level's scene index, 1 to 5 for levels 6 to 10; the restaurant base
#define CAREER_GAME_GLOBALS(X)                 \
  /* Screen */                                 \
  X(int, LanguageID, 10)                       \
  X(bool, isIphone, false)                     \
  X(bool, isIphone5, false)                    \
  X(bool, isIphone6, false)                    \
  X(int, I5_Height, 0)                         \
  X(int, I5_Width, 0)                          \
  X(float, BtnScaleY, 1.0f)                    \
  X(float, GlobalSizeX, 0)                     \
  X(float, GlobalSizeY, 0)                     \
  X(engine::Size, My_ScreenSize, {})           \
  /* Sound switches (1 on, 0 off) */           \
  X(int, music, 1)                             \
  X(int, effects, 1)                           \
  /* Levels and navigation */                  \
  X(int, Introductionlevel, 0)                 \
  X(int, Which_level, 0)                       \
  X(int, WhichLevel, 0)                        \
  X(int, WhichPhase, 0)                        \
  X(int, waitressview, 0)                      \
  X(int, NoOfStar, 0)                          \
  X(bool, isLevlCompleted, false)              \
  /* Panels and views */                       \
  X(bool, popupopen, false)                    \
  X(bool, isSubView, false)                    \
  X(bool, ispaintviewopen, false)              \
  X(bool, ispaintcomplete, false)              \
  /* Nanny progress */                         \
  X(NannyViewFlags, isviewcomplete, {})        \
  X(bool, IsMilkDrunk, false)                  \
  X(bool, IsMealEaten, false)                  \
  X(bool, IsJuiceDrunk, false)                 \
  X(bool, IsFeedingComplete, false)            \
  X(bool, IsPoemRead, false)                   \
  X(bool, IsTeethCleaned, false)               \
  X(bool, IsBabySlept, false)                  \
  X(bool, ISFeedvocal, false)                  \
  X(int, Selected_Image, 1)                    \
  /* Dress-up: the item worn in each */        \
  /* category (0 none), kept between */        \
  /* visits */                                 \
  X(int, Selected_Top, 0)                      \
  X(int, Selected_Bottom, 0)                   \
  X(int, Selected_Cap, 0)                      \
  X(int, Selected_Shock, 0)                    \
  X(int, Selected_Shoes, 0)                    \
  X(int, Selected_Glass, 0)                    \
  X(int, Selected_Toy, 0)                      \
  /* Fashion model: the gym's machine */       \
  /* of the latest visit (0 none yet, */       \
  /* 1 treadmill, 2 bike) */                   \
  X(int, Character_Direction, 0)               \
  /* the juice bar's first order is a */       \
  /* juice while this holds */                 \
  X(bool, Phase20_Juice_Starting_Popup, true)  \
  /* Fire-fighting: the number in */           \
  /* "Character_%d_Side" and the */            \
  /* other fireman skeletons */                \
  X(int, which_fireman, 0)                     \
  /* Fire-fighting: a mission's */             \
  /* panel and bursts, set while its */        \
  /* scene lives (the rock's, the log's, */    \
  /* the building's) */                        \
  X(SettingPanel*, Ph6_SettingObj, nullptr)    \
  X(ParticleSetup*, Ph6_Partical_Obj, nullptr) \
  X(SettingPanel*, Ph5_SettingObj, nullptr)    \
  X(ParticleSetup*, Partical_Obj, nullptr)     \
  X(ParticleSetup*, ph9particle, nullptr)      \
  /* Workshop: the chooser's bursts, */        \
  /* the refuelling's panel and */             \
  /* bursts, the wash's bursts and */          \
  /* rings, set while each lives */            \
  X(ParticleSetup*, P1ParObj, nullptr)         \
  X(SettingPanel*, Ph3_SettingObj, nullptr)    \
  X(ParticleSetup*, Ph3_Partical_Obj, nullptr) \
  X(ParticleSetup*, ph3_partical, nullptr)     \
  X(WashHints, ph3_hint, {})                   \
  /* Workshop: the truck repair's */           \
  /* bursts and ring hints, set while */       \
  /* it lives */                               \
  X(ParticleSetup*, particle_ph10, nullptr)    \
  X(RepairHintTable, ph10_hint, {})

#define CAREER_DECLARE_GLOBAL(type, name, value) extern type name;
CAREER_GAME_GLOBALS(CAREER_DECLARE_GLOBAL)

// Puts every global of the game and of the bridge back to its load-time value (tests start each
// case from a fresh process state this way).
void ResetGameGlobals();
