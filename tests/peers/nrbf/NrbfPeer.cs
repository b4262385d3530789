// Reference peer for the save record: reads and writes records with the platform's BinaryFormatter.
// Lines are "key<TAB>type<TAB>value", as carts-save prints them.
//   read        hex record on stdin -> lines sorted by key (a lone value prints with an empty key)
//   write       lines on stdin -> hex record of a Dictionary<string, object>, in line order
//   write-value one line on stdin -> hex record of that value alone
//   sample      hex record of a fixed dictionary with shared strings, every value type and a null
//   empty       hex record of a dictionary that never held an entry
// Options for write: --share  equal texts become one string object (written once, referenced later)
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

static class NrbfPeer
{
    static string Hex(byte[] b)
    {
        var sb = new StringBuilder(b.Length * 2);
        foreach (var x in b) sb.Append(x.ToString("x2"));
        return sb.ToString();
    }

    static byte[] FromHex(string s)
    {
        s = s.Trim();
        if (s.Length % 2 != 0) throw new FormatException("odd number of hex digits");
        var b = new byte[s.Length / 2];
        for (int i = 0; i < b.Length; i++) b[i] = Convert.ToByte(s.Substring(i * 2, 2), 16);
        return b;
    }

    static string Escape(string s)
    {
        var sb = new StringBuilder();
        foreach (var c in s)
        {
            switch (c)
            {
                case '\\': sb.Append("\\\\"); break;
                case '\t': sb.Append("\\t"); break;
                case '\r': sb.Append("\\r"); break;
                case '\n': sb.Append("\\n"); break;
                default: sb.Append(c); break;
            }
        }
        return sb.ToString();
    }

    static string Unescape(string s)
    {
        var sb = new StringBuilder();
        for (int i = 0; i < s.Length; i++)
        {
            if (s[i] != '\\' || i + 1 == s.Length) { sb.Append(s[i]); continue; }
            char n = s[++i];
            sb.Append(n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n);
        }
        return sb.ToString();
    }

    static string FloatText(float f)
    {
        if (float.IsNaN(f)) return "NaN";
        if (float.IsPositiveInfinity(f)) return "Infinity";
        if (float.IsNegativeInfinity(f)) return "-Infinity";
        return f.ToString("R", CultureInfo.InvariantCulture);
    }

    static float ParseFloat(string s)
    {
        if (s == "NaN") return float.NaN;
        if (s == "Infinity") return float.PositiveInfinity;
        if (s == "-Infinity") return float.NegativeInfinity;
        return float.Parse(s, NumberStyles.Float, CultureInfo.InvariantCulture);
    }

    static string Line(string key, object v)
    {
        string type, text;
        if (v == null) { type = "null"; text = ""; }
        else if (v is int) { type = "System.Int32"; text = ((int)v).ToString(CultureInfo.InvariantCulture); }
        else if (v is long) { type = "System.Int64"; text = ((long)v).ToString(CultureInfo.InvariantCulture); }
        else if (v is float) { type = "System.Single"; text = FloatText((float)v); }
        else if (v is string) { type = "System.String"; text = Escape((string)v); }
        else if (v is byte[]) { type = "System.Byte[]"; text = Hex((byte[])v); }
        else { type = v.GetType().FullName; text = Escape(v.ToString()); }
        return Escape(key) + "\t" + type + "\t" + text;
    }

    static object Parse(string type, string text, Dictionary<string, string> shared)
    {
        switch (type)
        {
            case "null": return null;
            case "System.Int32": return int.Parse(text, CultureInfo.InvariantCulture);
            case "System.Int64": return long.Parse(text, CultureInfo.InvariantCulture);
            case "System.Single": return ParseFloat(text);
            case "System.Byte[]": return FromHex(text);
            case "System.String":
            {
                string s = Unescape(text);
                if (shared == null) return new string(s.ToCharArray());
                string found;
                if (shared.TryGetValue(s, out found)) return found;
                shared[s] = s;
                return s;
            }
        }
        throw new FormatException("unknown type " + type);
    }

    static string[] Fields(string line)
    {
        var f = line.Split('\t');
        if (f.Length != 3) throw new FormatException("a line needs three tab-separated fields");
        return f;
    }

    static byte[] Serialize(object o)
    {
        var ms = new MemoryStream();
        new BinaryFormatter().Serialize(ms, o);
        return ms.ToArray();
    }

    static int Main(string[] args)
    {
        string mode = args.Length > 0 ? args[0] : "";
        bool share = Array.IndexOf(args, "--share") >= 0;
        try
        {
            if (mode == "read")
            {
                var bytes = FromHex(Console.In.ReadToEnd());
                object root = new BinaryFormatter().Deserialize(new MemoryStream(bytes));
                var dict = root as Dictionary<string, object>;
                if (dict == null) { Console.WriteLine(Line("", root)); return 0; }
                var keys = new List<string>(dict.Keys);
                keys.Sort(StringComparer.Ordinal);
                foreach (var k in keys) Console.WriteLine(Line(k, dict[k]));
                return 0;
            }
            if (mode == "write" || mode == "write-value")
            {
                var shared = share ? new Dictionary<string, string>() : null;
                var dict = new Dictionary<string, object>();
                object lone = null;
                string line;
                while ((line = Console.In.ReadLine()) != null)
                {
                    if (line.Length == 0) continue;
                    var f = Fields(line);
                    object v = Parse(f[1], f[2], shared);
                    if (mode == "write-value") { lone = v; break; }
                    dict[Unescape(f[0])] = v;
                }
                Console.WriteLine(Hex(Serialize(mode == "write" ? dict : lone)));
                return 0;
            }
            if (mode == "sample")
            {
                string shared = "shared text";
                var dict = new Dictionary<string, object>();
                dict["a"] = shared;
                dict["b"] = shared;
                dict["i"] = -7;
                dict["l"] = 1L << 40;
                dict["f"] = 0.1f;
                dict["bytes"] = new byte[] { 0, 1, 254, 255 };
                dict["more"] = new byte[] { 16 };
                dict["nothing"] = null;
                dict["tabs"] = "a\tb\\c\r\n\u00e9\u20ac";
                dict["x"] = "shared text";
                Console.WriteLine(Hex(Serialize(dict)));
                return 0;
            }
            if (mode == "empty")
            {
                Console.WriteLine(Hex(Serialize(new Dictionary<string, object>())));
                return 0;
            }
            Console.Error.WriteLine("usage: NrbfPeer read|write [--share]|write-value|sample|empty");
            return 2;
        }
        catch (Exception e)
        {
            Console.Error.WriteLine("peer: " + e.GetType().Name + ": " + e.Message);
            return 1;
        }
    }
}
