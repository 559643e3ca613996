#pragma once
// The game's shared state: process-wide, never persisted. Values at load are in Globals.cpp.
#include "engine/core/Types.h"

// Screen
extern int LanguageID;
extern bool isIphone;
extern bool isIphone5;
extern bool isIphone6;
extern int I5_Height;
extern int I5_Width;
extern float BtnScaleY;
extern float GlobalSizeX;
extern float GlobalSizeY;
extern engine::Size My_ScreenSize;

// Sound switches (1 on, 0 off)
extern int music;
extern int effects;

// Levels and navigation
extern int Introductionlevel;
extern int Which_level;
extern int WhichLevel;
extern int WhichPhase;
extern int waitressview;
extern int NoOfStar;
extern bool isLevlCompleted;

// Panels and views
extern bool popupopen;
extern bool isSubView;
extern bool ispaintviewopen;
extern bool ispaintcomplete;

// Nanny progress
extern int isviewcomplete[10];
extern bool IsMilkDrunk;
extern bool IsMealEaten;
extern bool IsJuiceDrunk;
extern bool IsFeedingComplete;
extern bool IsPoemRead;
extern bool IsTeethCleaned;
extern bool IsBabySlept;
extern int Selected_Image;

// Puts every global (the bridge's too) back to its load-time value (tests start each case from a fresh process
// state this way).
void ResetGameGlobals();
