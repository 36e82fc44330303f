// Makes the save-file fixtures with the runtime's own binary formatter, and prints what the
// formatter reads back from a save file, so that the C++ tests can check our writer and reader
// against it in both directions.
//
//   mono SaveTool.exe write DIR    writes the fixtures (*.save) and their printouts (*.txt)
//   mono SaveTool.exe print FILE   prints every member of the SaveData in FILE
//
// The printout is the same text the C++ tests make from a SaveRecord: numbers in decimal,
// floats as their bits in hex (exact, and NaN-safe), texts quoted with every character outside
// printable ASCII as \uXXXX (UTF-16 units), dictionary entries sorted by the UTF-8 bytes of the
// key (the order of the C++ std::map), list entries in list order.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;
using Motovia.Platform;

static class SaveTool {
  static int Main(string[] args) {
    if (args.Length == 2 && args[0] == "write") {
      Write(args[1], "fresh", Fresh());
      Write(args[1], "full", Full());
      Write(args[1], "edge", Edge());
      Write(args[1], "odd", Odd());
      Write(args[1], "nulls", Nulls());
      return 0;
    }
    if (args.Length == 2 && args[0] == "print") {
      using (var file = File.OpenRead(args[1])) {
        var save = (SaveData)new BinaryFormatter().Deserialize(file);
        var stdout = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false));
        stdout.NewLine = "\n";
        stdout.Write(Print(save));
        stdout.Flush();
      }
      return 0;
    }
    Console.Error.WriteLine("usage: SaveTool.exe write DIR | print FILE");
    return 2;
  }

  static void Write(string dir, string name, SaveData save) {
    using (var file = File.Create(Path.Combine(dir, name + ".save")))
      new BinaryFormatter().Serialize(file, save);
    File.WriteAllText(Path.Combine(dir, name + ".txt"), Print(save), new UTF8Encoding(false));
  }

  // --- the fixtures ---

  // Our writer gives every distinct text one string object and writes dictionaries in key
  // order. The fixtures that our writer must reproduce byte for byte are built the same way:
  // every text interned, entries inserted in UTF-8 byte order of their keys.
  static string T(string text) { return string.Intern(text); }

  static Dictionary<string, V> Sorted<V>(IEnumerable<KeyValuePair<string, V>> entries) {
    var dictionary = new Dictionary<string, V>();
    foreach (var entry in entries.OrderBy(e => e.Key, Utf8Order.Instance))
      dictionary.Add(T(entry.Key), entry.Value);
    return dictionary;
  }

  static KeyValuePair<string, V> E<V>(string key, V value) {
    return new KeyValuePair<string, V>(key, value);
  }

  // The first save of a new game: the record's own empty collections, no bikes yet.
  static SaveData Fresh() {
    var save = new SaveData();
    save.curBike = 1;
    save.m = 2500;
    save.lastDailyReward = 20210221;
    save.level = 1;
    return save;
  }

  // A long-played game: 26 bikes with every upgrade, 70 levels in 3 modes, 30 achievements.
  static SaveData Full() {
    var save = new SaveData();
    save.curBike = 17;
    save.m = 123456.5f;
    save.mCheck = 98765.25f;
    save.cristal = 340;
    save.lastDailyReward = 20240307;
    save.level = 42;
    var bikes = new List<KeyValuePair<string, string>>();
    string[] upgrades = { "Speed", "Acceleration", "Brakes", "Handling" };
    for (int n = 1; n <= 26; ++n) {
      bikes.Add(E("bike" + n + "_unlocked", T("1")));
      foreach (var upgrade in upgrades) bikes.Add(E("bike" + n + "_" + upgrade, T("1")));
    }
    save.dicBikes = Sorted(bikes);
    var levels = new List<KeyValuePair<string, string>>();
    for (int n = 1; n <= 70; ++n)
      for (int mode = 1; mode <= 3; ++mode)
        levels.Add(E("level" + n + "_score" + mode, T(((n * 7919 + mode * 104729) % 9000 + 100).ToString())));
    save.dicLevels = Sorted(levels);
    var achievements = new List<KeyValuePair<string, int>>();
    string[] kinds = { "SPEED", "DISTANCE", "FALLS", "WHEELIE", "OVERTAKE", "MONEY_EARNED" };
    for (int i = 0; i < 30; ++i) {
      string id = kinds[i % kinds.Length] + (i / kinds.Length + 1) * 100;
      achievements.Add(E(id + "_CURRENT", i * 37 % 250));
      achievements.Add(E(id + "_UNLOCKED", i % 3 == 0 ? 1 : 0));
    }
    save.dicAchiev = Sorted(achievements);
    save.listCodes.Add(T("391827"));
    save.listCodes.Add(T("104455"));
    save.listCodes.Add(T("777001"));
    save.allFalls = 913;
    save.allRaceFinishes = 388;
    save.allBikesUnlocked = 25;
    save.allCloseOvertakes = 5021;
    save.allMoneyEarned = 2345678.75f;
    save.allMoneySpent = 2222222.5f;
    save.allDistance = 3.4567e6f;
    save.allTimeRacing = 151234.0f;
    save.allWheelingPoints = 88123.125f;
    save.allTopSpeed = 287.94f;
    return save;
  }

  static float Bits(uint bits) { return BitConverter.ToSingle(BitConverter.GetBytes(bits), 0); }

  // Unusual texts and numbers: non-ASCII text, length prefixes of 1, 2 and 3 bytes, texts that
  // are keys in one dictionary and values in another, special floats, a list long enough that
  // its spare capacity needs the long form of the null run.
  static SaveData Edge() {
    var save = new SaveData();
    save.curBike = int.MinValue;
    save.m = float.NaN;
    save.mCheck = Bits(0x7fc01234u);
    save.cristal = int.MaxValue;
    save.lastDailyReward = -1;
    save.level = 0;
    string long127 = new string('a', 127);
    string long128 = new string('b', 128);
    string long16383 = new string('c', 16383);
    string long16384 = new string('d', 16384);
    string accented = "Acelera\u00e7\u00e3o m\u00e1xima";
    string emoji = "moto \U0001F3CD\uFE0F \u901f\u5ea6";
    save.dicBikes = Sorted(new[] {
      E(long127, T(long128)), E(long16383, T(long16384)), E(accented, T(emoji)),
      E("", T("")), E("shared", T("level1_score1")),
    });
    save.dicLevels = Sorted(new[] { E("level1_score1", T("shared")), E(emoji, T(accented)) });
    save.dicAchiev = Sorted(new[] {
      E("MIN", int.MinValue), E("MAX", int.MaxValue), E("ZERO", 0), E(accented, -7),
    });
    save.dicBtsPos = Sorted(new[] {
      E("btBrake", new Vector2(-230, -202)), E("btNaN", new Vector2(float.NaN, Bits(0xff800001u))),
      E("btSpecial", new Vector2(float.NegativeInfinity, -0.0f)),
      E("btTiny", new Vector2(float.Epsilon, float.MaxValue)),
    });
    save.listCodes.Add(T(""));
    save.listCodes.Add(T(emoji));
    save.listCodes.Add(T("shared"));
    for (int i = 0; i < 510; ++i) save.listCodes.Add(T("code" + i % 7));
    save.allFalls = -2;
    save.allRaceFinishes = 1 << 24;
    save.allBikesUnlocked = 127;
    save.allCloseOvertakes = 128;
    save.allMoneyEarned = float.PositiveInfinity;
    save.allMoneySpent = float.NegativeInfinity;
    save.allDistance = -0.0f;
    save.allTimeRacing = Bits(0x00000001u);
    save.allWheelingPoints = float.MaxValue;
    save.allTopSpeed = 16777217.0f;
    return save;
  }

  // Shapes the runtime's own objects give and our writer never makes: one dictionary object
  // in two members, dictionaries that had entries removed (their order, version and size no
  // longer follow from the count), other comparers, equal texts in separate string objects.
  static SaveData Odd() {
    var save = new SaveData();
    save.curBike = 2;
    save.m = 10.5f;
    var shared = new Dictionary<string, string>(StringComparer.Ordinal);
    for (int n = 1; n <= 12; ++n) shared.Add("bike" + n + "_unlocked", n % 2 == 0 ? "1" : new string('0', 1));
    shared.Remove("bike3_unlocked");
    shared.Remove("bike7_unlocked");
    shared.Add("bike99_unlocked", "1");
    save.dicBikes = shared;
    save.dicLevels = shared;
    save.dicAchiev = new Dictionary<string, int>(StringComparer.InvariantCultureIgnoreCase);
    save.dicAchiev.Add("SPEED100_CURRENT", 55);
    save.dicAchiev.Add("speed100_unlocked", 1);
    save.dicBtsPos = new Dictionary<string, Vector2>(StringComparer.OrdinalIgnoreCase);
    save.dicBtsPos.Add("btGone", new Vector2(1, 2));
    save.dicBtsPos.Remove("btGone");
    save.listCodes = new List<string>(100);
    save.listCodes.Add(new string('7', 6));
    save.listCodes.Add(new string('7', 6));
    save.listCodes.Add("abc");
    save.listCodes.RemoveAt(2);
    save.allTopSpeed = 99.5f;
    return save;
  }

  static SaveData Nulls() {
    var save = new SaveData();
    save.dicBikes = null;
    save.dicLevels = null;
    save.dicAchiev = null;
    save.dicBtsPos = null;
    save.listCodes = null;
    save.allFalls = 1;
    return save;
  }

  // --- the printout ---

  sealed class Utf8Order : IComparer<string> {
    public static readonly Utf8Order Instance = new Utf8Order();
    public int Compare(string a, string b) {
      byte[] x = Encoding.UTF8.GetBytes(a), y = Encoding.UTF8.GetBytes(b);
      for (int i = 0; i < Math.Min(x.Length, y.Length); ++i)
        if (x[i] != y[i]) return x[i] - y[i];
      return x.Length - y.Length;
    }
  }

  static string Quote(string text) {
    var sb = new StringBuilder("\"");
    foreach (char c in text) {
      if (c >= 0x20 && c <= 0x7e && c != '"' && c != '\\') sb.Append(c);
      else sb.Append("\\u").Append(((int)c).ToString("x4"));
    }
    return sb.Append('"').ToString();
  }

  static string F(float value) {
    return "0x" + BitConverter.ToUInt32(BitConverter.GetBytes(value), 0).ToString("x8");
  }

  static void Entries<V>(StringBuilder sb, string name, Dictionary<string, V> dictionary, Func<V, string> show) {
    if (dictionary == null) { sb.Append(name).Append(" null\n"); return; }
    sb.Append(name).Append(' ').Append(dictionary.Count).Append('\n');
    foreach (var entry in dictionary.OrderBy(e => e.Key, Utf8Order.Instance))
      sb.Append("  ").Append(Quote(entry.Key)).Append(' ').Append(show(entry.Value)).Append('\n');
  }

  static string Print(SaveData s) {
    var sb = new StringBuilder();
    sb.Append("curBike ").Append(s.curBike).Append('\n');
    sb.Append("m ").Append(F(s.m)).Append('\n');
    sb.Append("mCheck ").Append(F(s.mCheck)).Append('\n');
    sb.Append("cristal ").Append(s.cristal).Append('\n');
    sb.Append("lastDailyReward ").Append(s.lastDailyReward).Append('\n');
    sb.Append("level ").Append(s.level).Append('\n');
    Entries(sb, "dicBikes", s.dicBikes, v => Quote(v));
    Entries(sb, "dicLevels", s.dicLevels, v => Quote(v));
    Entries(sb, "dicAchiev", s.dicAchiev, v => v.ToString());
    Entries(sb, "dicBtsPos", s.dicBtsPos, v => F(v.x) + " " + F(v.y));
    if (s.listCodes == null) {
      sb.Append("listCodes null\n");
    } else {
      sb.Append("listCodes ").Append(s.listCodes.Count).Append('\n');
      foreach (var code in s.listCodes) sb.Append("  ").Append(Quote(code)).Append('\n');
    }
    sb.Append("allFalls ").Append(s.allFalls).Append('\n');
    sb.Append("allRaceFinishes ").Append(s.allRaceFinishes).Append('\n');
    sb.Append("allBikesUnlocked ").Append(s.allBikesUnlocked).Append('\n');
    sb.Append("allCloseOvertakes ").Append(s.allCloseOvertakes).Append('\n');
    sb.Append("allMoneyEarned ").Append(F(s.allMoneyEarned)).Append('\n');
    sb.Append("allMoneySpent ").Append(F(s.allMoneySpent)).Append('\n');
    sb.Append("allDistance ").Append(F(s.allDistance)).Append('\n');
    sb.Append("allTimeRacing ").Append(F(s.allTimeRacing)).Append('\n');
    sb.Append("allWheelingPoints ").Append(F(s.allWheelingPoints)).Append('\n');
    sb.Append("allTopSpeed ").Append(F(s.allTopSpeed)).Append('\n');
    return sb.ToString();
  }
}
