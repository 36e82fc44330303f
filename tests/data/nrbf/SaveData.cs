// The save record as the C# game declares it: 21 public members in this order. Compiled into
// the library "Motovia", the game's own code.
using System;
using System.Collections.Generic;
using Motovia.Platform;

[Serializable]
public class SaveData {
  public int curBike;
  public float m;
  public float mCheck;
  public int cristal;
  public int lastDailyReward;
  public int level;
  public Dictionary<string, string> dicBikes;
  public Dictionary<string, string> dicLevels = new Dictionary<string, string>();
  public Dictionary<string, int> dicAchiev = new Dictionary<string, int>();
  public Dictionary<string, Vector2> dicBtsPos = new Dictionary<string, Vector2>();
  public List<string> listCodes = new List<string>();
  public int allFalls;
  public int allRaceFinishes;
  public int allBikesUnlocked;
  public int allCloseOvertakes;
  public float allMoneyEarned;
  public float allMoneySpent;
  public float allDistance;
  public float allTimeRacing;
  public float allWheelingPoints;
  public float allTopSpeed;
}
