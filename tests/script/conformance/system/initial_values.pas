program InitialValues;
uses SysUtils, Classes;

// Variables of simple types start at their type's zero value (#0 for a Char); Free of a nil
// object does nothing.
var
  Ch: Char;
  B: Boolean;
  N: Integer;
  D: Double;
  C: Currency;
  S: string;
  L: TStringList;
begin
  WriteLn(Length('a' + Ch + 'b'), ' ', Ord(Ch), ' ', BoolToStr(Ch = #0, True), ' ', Ord(('x' + Ch)[2]));
  WriteLn(BoolToStr(B, True), ' ', N, ' ', FloatToStr(D), ' ', CurrToStr(C), ' [', S, '] ', Length(S));
  L := nil;
  L.Free;
  L := nil;
  try
    WriteLn('no try');
  finally
    L.Free;
  end;
  L := TStringList.Create;
  L.Free;
  WriteLn('free ok');
end.
