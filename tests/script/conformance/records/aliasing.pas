program aliasing;
{ References into records and static arrays (var arguments, with, Self) while the body
  replaces or copies their owner: writes land in the owner's current value, never in a copy
  that another variable shares. }
uses SysUtils;

type
  TInner = record v: Integer; t: string; end;
  TRec = record x: Integer; s: string; inner: TInner; end;
  TCounter = record n: Integer; procedure Bump; end;

var
  arr, arr2: array[0..2] of TRec;
  a, b, saved: TRec;
  da: array of TRec;
  ia, ia2: array[1..3] of Integer;
  cs, cs2: array[0..1] of TCounter;
  grid, grid2: array[0..1] of array[0..1] of Integer;

procedure TCounter.Bump;
begin
  cs := cs2;
  n := n + 1;
end;

procedure BumpAndReplace(var r: TRec);
begin
  arr := arr2;
  r.x := 99;
  r.s := 'zz';
end;

procedure CopyThenWrite(var r: TInner);
begin
  saved := a;
  r.v := 5;
  r.t := 'novo';
end;

procedure Deep(var v: Integer);
begin
  arr := arr2;
  v := 42;
end;

procedure SetInt(var i: Integer);
begin
  ia := ia2;
  i := 5;
end;

procedure ReplaceDyn(var r: TInner);
begin
  saved := da[0];
  da[0] := b;
  r.v := 77;
end;

procedure SwapRec(var p, q: TRec);
var t: TRec;
begin
  t := p;
  p := q;
  q := t;
end;

procedure Cell(var c: Integer);
begin
  grid := grid2;
  c := 8;
end;

function Replace: Integer;
begin
  arr := arr2;
  Result := 10;
end;

begin
  arr[1].x := 7;
  arr2 := arr;
  BumpAndReplace(arr[1]);
  WriteLn('var, owner replaced: ', arr[1].x, ' ', arr2[1].x, ' ', arr[1].s, '|', arr2[1].s, '|');

  with arr[2] do
  begin
    arr := arr2;
    s := 'abc';
    x := 3;
  end;
  WriteLn('with, owner replaced: ', arr[2].x, ' ', arr2[2].x, arr[2].s);

  a.inner.v := 1;
  b := a;
  CopyThenWrite(a.inner);
  WriteLn('copy on write: a=', a.inner.v, a.inner.t, ' b=', b.inner.v, b.inner.t,
    ' saved=', saved.inner.v, saved.inner.t);

  arr2[0].inner.v := -1;
  Deep(arr[0].inner.v);
  WriteLn('nested field: ', arr[0].inner.v, ' ', arr2[0].inner.v);

  ia2[2] := 20;
  SetInt(ia[2]);
  WriteLn('static array element: ', ia[2], ' ', ia2[2]);

  SetLength(da, 2);
  da[0].inner.v := 1;
  b.inner.v := 50;
  ReplaceDyn(da[0].inner);
  WriteLn('dynamic array element: ', da[0].inner.v, ' b=', b.inner.v, ' saved=', saved.inner.v);

  with arr[1] do
    with inner do
    begin
      arr := arr2;
      v := 11;
      t := 'w';
    end;
  WriteLn('nested with: ', arr[1].inner.v, arr[1].inner.t, ' ', arr2[1].inner.v, arr2[1].inner.t);

  arr[0].x := 1;
  arr[1].x := 2;
  SwapRec(arr[0], arr[1]);
  arr2 := arr;
  arr2[0].x := 100;
  WriteLn('swap: ', arr[0].x, ' ', arr[1].x, ' ', arr2[0].x);

  arr := arr2;
  arr[1].x := 0;
  Inc(arr[1].x, Replace);
  WriteLn('Inc with a replacing delta: ', arr[1].x, ' ', arr2[1].x);

  cs[1].n := 5;
  cs2[1].n := 30;
  cs[1].Bump;
  WriteLn('method Self, owner replaced: ', cs[1].n, ' ', cs2[1].n);

  grid2[1][0] := 4;
  Cell(grid[1][1]);
  WriteLn('array of arrays: ', grid[1][0], grid[1][1], ' ', grid2[1][1]);

  try
    with arr[0] do
    begin
      x := 5;
      raise Exception.Create('sai');
    end;
  except
    on E: Exception do WriteLn('with left by ', E.Message);
  end;
  arr2 := arr;
  arr2[0].x := 6;
  WriteLn('after the exception: ', arr[0].x, ' ', arr2[0].x);
end.
