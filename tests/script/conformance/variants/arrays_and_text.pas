program VariantArraysAndText;
uses SysUtils, Variants;

// A Variant holding VarArrayOf is indexed by element; text with a hexadecimal prefix converts
// to an integer.
var
  V, W: Variant;
  I: Integer;
begin
  V := VarArrayOf([10, 'dois', 3.5]);
  WriteLn(V[0], ' ', V[1], ' ', V[2]);
  I := V[0] + 5;
  WriteLn(I);
  for I := 0 to 2 do
    Write(VarToStr(V[I]), ';');
  WriteLn;
  W := '$1F';
  I := W;
  WriteLn(I);
  W := '0x1F';
  I := W;
  WriteLn(I);
  W := 'x1F';
  I := W;
  WriteLn(I);
  W := 'X10';
  I := W;
  WriteLn(I);
end.
