program VariantCases;
uses SysUtils, Variants;

function B(V: Boolean): string;
begin
  Result := BoolToStr(V, True);
end;

var
  V, A: Variant;
  I: Integer;
  D: Double;
  S: string;
begin
  WriteLn(VarType(V), ' ', B(VarIsEmpty(V)), ' ', B(VarIsNull(V)), ' ', B(VarIsClear(V)), ' [',
    VarToStr(V), ']');
  V := Null;
  WriteLn(VarType(V), ' ', B(VarIsEmpty(V)), ' ', B(VarIsNull(V)), ' [', VarToStr(V), '] ',
    VarToStrDef(V, 'nulo'));
  I := 42;
  V := I;
  WriteLn(B(VarType(V) = varInteger), ' ', VarToStr(V), ' ', B(VarIsNumeric(V)), ' ', B(VarIsStr(V)));
  D := 2.5;
  V := D;
  WriteLn(B(VarType(V) = varDouble), ' ', VarToStr(V), ' ', VarToStrDef(V, 'x'));
  S := 'texto';
  V := S;
  WriteLn(B(VarIsStr(V)), ' ', VarToStr(V), ' ', B(VarIsNumeric(V)));
  V := True;
  WriteLn(B(VarType(V) = varBoolean), ' ', VarToStr(V));
  V := EncodeDate(2024, 3, 5);
  WriteLn(B(VarType(V) = varDate), ' ', VarToStr(V), ' ', DateToStr(VarToDateTime(V)));
  A := VarArrayOf([1, 'dois', 3.5]);
  WriteLn(B(VarIsArray(A)), ' ', B(VarIsArray(V)), ' ', VarArrayLowBound(A, 1), ' ',
    VarArrayHighBound(A, 1), ' ', VarArrayDimCount(A));
  WriteLn(varEmpty, ' ', varNull, ' ', varInteger, ' ', varDouble, ' ', varCurrency, ' ', varDate,
    ' ', varBoolean, ' ', varString, ' ', varArray);
end.
